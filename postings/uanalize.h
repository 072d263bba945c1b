#pragma once

#include "postings/uanaliseregras.h"

#include <QDate>
#include <QDialog>

class AmountEdit;
class ComputedFields;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

// What the analysis keeps while the program runs, whichever screen is open.
inline IndicesPureza IndicesAnalise;
inline double PrecoMilDia = 0;  // the day quotation (PARAMETROS.PRECOMILPADRAO)
inline QDate DataMilDia;        // its date (PARAMETROS.DATAMILPADRAO)
inline double PrecoFinoDia = 0; // highest fine price of the working date's purchases

// The counter screen of the gold analysis: weighs, works out purity and price, buys or only
// quotes, and prints the ticket. Full screen, driven by Enter and Esc from field to field
// and by F2-F8; the rules are in postings/uanaliseregras.
//
//     std::unique_ptr<TFanalize> f(TFanalize::Criar(dono));   // nullptr: could not open
//     if (f) Environment::instance().execDialog(f.get());
class TFanalize : public QDialog
{
    Q_OBJECT
public:
    explicit TFanalize(QWidget *parent = nullptr);

    // Creates and loads the screen (FormShow). A purity index that is no number is shown
    // and answers nullptr; database errors are thrown.
    static TFanalize *Criar(QWidget *parent);

    // Company, operator, lists, parameters, picture, then a clear screen. Throws.
    void FormShow();
    // Scales the screen drawn for 1366 pixels to a screen `larguraTela` pixels wide.
    void AjustaTelaAnalise(int larguraTela);

    void calculatudo(bool avisar);
    void calculatotalapagar();
    void cancelartudo();
    bool validacao();
    // '1' purchase, '0' consultation. A database error is thrown with nothing written and the
    // screen as it was.
    void GravarTicket(const QString &tipo);
    void BGRAVARClick();
    void bimprimirClick();

    // The fields as the rules take them.
    ValoresAnalise valores() const;

    QComboBox *cbgarimpo = nullptr;
    QComboBox *cbnome = nullptr;
    AmountEdit *eouromil = nullptr;
    AmountEdit *epesosolido = nullptr;
    AmountEdit *epesoliquido = nullptr;
    AmountEdit *epesoreal = nullptr;
    AmountEdit *eteor = nullptr;
    AmountEdit *egrama = nullptr;
    AmountEdit *efino = nullptr;
    AmountEdit *etotal = nullptr;
    QLabel *lTotal = nullptr;
    QLabel *lblEmpresa = nullptr;
    QLabel *loperador = nullptr;
    QLabel *lblCotacao = nullptr;
    QLabel *logoempresa = nullptr;
    QPushButton *BGRAVAR = nullptr;
    QPushButton *BCANCELAR = nullptr;
    QPushButton *BSAIR = nullptr;
    QPushButton *BREIMPRIMIR = nullptr;
    QPushButton *bimprimir = nullptr;
    QMenu *PopupImagem = nullptr;
    QAction *MenuItem1 = nullptr; // "Expandir Imagem"
    QAction *MenuItem2 = nullptr; // "Limpar Imagem"
    QAction *MenuItem3 = nullptr; // "Selecionar Imagem"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void conectar();
    void vigiar(QWidget *w);
    QWidget *campoDe(QObject *objeto) const;
    // Enter on a field; true when the key is consumed (else the field's own Enter runs).
    bool teclaEnter(QWidget *campo);
    void teclaEsc(QWidget *campo);
    bool teclaFuncao(int tecla);
    void perguntarInclusao();
    void setTotal(double total);
    // Purity, fine, price and total after a change of `origem`'s value.
    void recalcular(OrigemAnalise origem);
    void carregarPrecoFinoDia();
    void carregarImagem();
    void carregarLogo();
    void expandirImagem();
    void limparImagem();
    void selecionarImagem();
    void reimprimir();
    void cotacao();
    void menuAdministrador();

    QString m_arquivoImagem;
    QString m_editaTeor;         // EDITATEORANALIZE
    QString m_editaGramaFundido; // EDITAGRAMAFUNDIDOANALIZE
    QString m_usaCotacao;        // UTILIZACOTACAOANALIZE
    ComputedFields *m_calculo = nullptr;
    CampoAnalise m_digitado = CampoAnalise::Outro; // Grama or Teor once typed
};
