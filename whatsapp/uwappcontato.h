#pragma once

#include "data/ufuncoes.h"
#include "whatsapp/uwappcontatoregras.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPixmap>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// "Contatos WhatsApp": the chat bot's contacts, one row each ("panel_" + ID with
// "check_" + ID), a filter box applied half a second to a second after the last change, the
// count of chosen contacts and a button that confirms the choice (Accepted). Users holding
// LiberaBloqueioBot block or release the bot per contact from each row's pop-up menu
// ("popmenu_" + ID, item "menuitem_" + ID). The contacts are read once, when the form is made.
class TFwappcontato : public QDialog
{
    Q_OBJECT
public:
    explicit TFwappcontato(QWidget *parent = nullptr);
    ~TFwappcontato() override;

    QLineEdit *edFiltro = nullptr;
    QLabel *Image2 = nullptr; // the magnifier: a click filters at once
    QLabel *lbMarcados = nullptr;
    QScrollArea *scbContato = nullptr;
    QPushButton *btEnviar = nullptr;
    QTimer *Timer1 = nullptr;
    QPixmap img_padrao;

    void ContatosSelecionados(TArrayStr &lista) const;
    int QuantidadeSelecionados() const;
    bool ContatoSelecionado(const QString &id) const;
    void MarcaContato(const QString &id, const QString &flag);
    // Sets BOT_BLOQUEADO of the contact ('B' blocked, 'L' released), committed at once.
    // Throws DatabaseError.
    static void BloqueiaContato(int id, const QString &letra);

    void MontaContatos();
    void LimpaContatos();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Contato {
        int id = 0;
        QString nome, nomeAgenda, telefone, contato, bloqueado;
        QByteArray foto;
        bool fotoNula = true;
        QPixmap figura; // fitted into 48 x 48 at the first build
    };

    void buildLayout();
    void lerContatos();
    QWidget *montaLinha(Contato &contato);
    const QPixmap &figuraDe(Contato &contato);
    void marcacaoAlterada(const QString &id, bool marcado);
    void MenuBloqueioClick(int id);
    void Timer1Timer();
    void filtroAlterado();
    void atualizaAgora();
    bool montando() const;

    QList<Contato> m_contatos;
    SelecaoContatos m_selecao;
    QList<QWidget *> m_linhas;
    QWidget *m_conteudo = nullptr;
    QVBoxLayout *m_layoutLinhas = nullptr;
    QString m_ultimoFiltro;
    int m_ticks = 0;
    bool m_semFiltro = true;
    bool m_podeBloquear = false;
};
