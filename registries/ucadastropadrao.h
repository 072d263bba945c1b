#pragma once

#include "data/alteracaoregistro.h"
#include "data/udm.h"

#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class DataGrid;
class FieldBinder;
class MemoryDataset;
class QAbstractButton;
class QFocusEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class RecordBuffer;

// The five record buttons between browsing and editing: with Incluir enabled they go to
// edit mode, else with Gravar enabled back to browse mode; otherwise nothing changes.
void AlternarBotoesEdicao(QAbstractButton *novo, QAbstractButton *gravar, QAbstractButton *cancelar,
                          QAbstractButton *excluir, QAbstractButton *sair);

// The registry form: a search page (search box, grid, Incluir / Alterar / Sair) and a record
// page (Incluir, Gravar, Cancelar, Excluir, Sair, navigator, the fields), one shown at a
// time, F3 to F7 acting on the visible page, Enter and Esc moving between fields.
// A registry describes its table in `Tabela` and adds its fields in its constructor;
// saving and deleting are one save each (GravarConferindo), audited once it committed.
class TFCadastroPadrao : public QWidget
{
    Q_OBJECT

public:
    explicit TFCadastroPadrao(QWidget *parent = nullptr);
    ~TFCadastroPadrao() override;

    // Components, named as the system names them.
    QTabWidget *PageControl1 = nullptr;
    QWidget *tab_pesq = nullptr;
    QWidget *tab_cadastro = nullptr;
    QLabel *lblPesquisa = nullptr;
    QLineEdit *epesquisa = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QPushButton *BINCLUIR2 = nullptr;
    QPushButton *balterar2 = nullptr;
    QPushButton *bsair2 = nullptr;
    QPushButton *bnovo = nullptr;
    QPushButton *bgravar = nullptr;
    QPushButton *bcancelar = nullptr;
    QPushButton *bexcluir = nullptr;
    QPushButton *bsair = nullptr;
    QWidget *DBNavigator1 = nullptr;
    QMenu *popup_cad = nullptr;
    QMenu *Popup_pesq = nullptr;

    MemoryDataset *Dataset = nullptr;
    RecordBuffer *Registro = nullptr;
    FieldBinder *Campos = nullptr;

    // Sort state of the grid.
    QString OrdemGrid;
    QString CampoOrdemGrid;
    int ColunaOrdemGrid = -1;

    // The visible page's menu.
    QMenu *popupMenu() const;
    bool pesquisaVisivel() const;

    // Handlers of the buttons and of the function keys.
    void IncluirPesquisa(); // search page F3
    void AlterarPesquisa(); // search page F4
    void SairPesquisa();    // search page F7: closes the form
    void Novo();            // record page F3
    void Gravar();          // F4
    void Cancelar();        // F5
    void Excluir();         // F6
    void SairCadastro();    // record page F7

    // Runs the list query again, keeping the current sort and search filter.
    void AbrirLista();

signals:
    // The form closed itself (Sair, or a registry that ends after saving).
    void fechado();

protected:
    void closeEvent(QCloseEvent *event) override;

    // What a registry tells the base about its table.
    struct DescricaoTabela {
        QString tabela;           // "PESSOAS"
        QString campoCodigo;      // the registry's key column
        bool chaveEmpresa = true; // the key is CODEMPRESA plus the code
        QString select;           // the list's SELECT, without WHERE
        QString where;            // the list's condition (named parameters)
        QList<QPair<QString, QVariant>> parametros;
        QStringList colunas;       // the columns written by insert and update
        QString tabelaAuditoria;   // "PESSOA", "DESPESA", "EMPRESA"
        QString campoFocoEdicao;   // the field focused by Alterar
        QString campoFocoInclusao; // the field focused by Incluir
        QString campoOrdemInicial; // the field sorted at start
        // The columns the list reads: the key, the grid's, what its calculated fields use.
        // The record's other columns are read when the record page shows it. Empty: the list
        // reads the whole select.
        QStringList colunasLista;
    };
    DescricaoTabela Tabela;

    // Builds the fields of the dataset from the select's description (never run); call once
    // the description is filled. Extra fields are calculated.
    void CriarCampos(const QStringList &calculados = {}, const QList<int> &tamanhos = {});
    // The record page's area for the registry's own fields.
    QWidget *areaCampos() const { return m_areaCampos; }
    // A caption over a widget, for the fields' grids.
    static QWidget *rotulado(const QString &rotulo, QWidget *campo);

    // Hooks of the registries.
    virtual void depoisInserir() {}
    // Checks before saving: shows the message, focuses the field, answers false.
    virtual bool validar() = 0;
    // The code of a new record (typed or from the sequence). Throws DatabaseError.
    virtual QString codigoNovo() = 0;
    virtual void antesGravar() {}
    virtual void depoisGravar() {}
    // After a deletion committed.
    virtual void depoisExcluir() {}
    virtual void depoisSairCadastro() {}
    virtual void depoisCancelar() {}
    virtual QString tituloErroExclusao() const { return QStringLiteral("Erro salvando dados"); }
    // A save that failed and was rolled back (the record stays in edit). Default: warns.
    virtual void erroGravacao(const DatabaseError &erro);
    // Rows that belong to the record, written in its save after the record's own row and
    // before the commit. Throws DatabaseError.
    virtual void gravarDependentes(SaveTransaction &) {}
    // Columns set to mark a record deleted; none (the default): the row is deleted.
    virtual ColunasValores colunasExclusao() const { return {}; }
    // Asked before an edit of the stored record starts ("ALTERACAO": a bound field typed
    // into, Alterar, the registry's own changes) and before a deletion ("EXCLUSAO"). A refusal
    // shows its own message and answers false; nothing changes then.
    virtual bool permitirAlteracao(const QString &) { return true; }
    // Whether a posting uses the code; a registry with postings cannot be deleted. Throws.
    virtual bool temLancamentos(const QString &codigo);
    // Whether a posting meets `condicao` (over CONTA, `valores` bound in order). Throws.
    static bool existeLancamento(const QString &condicao, const QVariantList &valores);
    // The search box's text changed.
    virtual void filtrarPesquisa(const QString &texto);
    void reaplicarFiltro();
    // Warns and answers true while a record is being edited or inserted.
    bool emEdicao();
    // The record for the audit trail: the written columns, the others as calculated.
    AlteracaoRegistro registroAuditoria(const QString &operacao) const;
    // Enter in the search box (default: to the grid).
    virtual void enterPesquisa();
    virtual void aoMostrar() {}     // before the list opens
    virtual void depoisMostrar() {} // after the list opened
    // Warns when a new record's typed code exists; true when it is free.
    bool ConferirCodigoDuplicado();

    // Shows a page (hiding the other) and its menu.
    void mostrarPesquisa();
    void mostrarCadastro();
    void focarCampo(const QString &campo);
    void focar(QWidget *campo);
    void voltarModoNavegacao();
    void entrarModoEdicao();
    // The current record's code.
    QString codigoAtual() const;
    void localizar(const QString &codigo);

    // A focus-out after which a field's check runs: the focus went to another field of the
    // form, not to a message box, a menu, or the Cancelar or Sair button.
    bool deixouCampo(const QFocusEvent *event) const;

    // The code field: read-only unless inserting; checked for duplicates on leaving it.
    void ligarCampoCodigo(QLineEdit *campo);

    QString m_operacao;
    bool m_avisarExclusaoInserindo = true;
    bool m_editarAoAlterar = true; // Alterar puts the record in edit at once
    bool m_mostrado = false;

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLayout();
    void aplicarFiltro();
    bool tratarTecla(QWidget *alvo, QKeyEvent *event);
    bool textosValidos();
    // Typed numbers and dates that are no value: warns, focuses the field, answers false.
    bool entradasValidas();
    ColunasValores chaveColunas(const QVariantList &valores) const;
    // The columns a save writes: all of a new record, the changed ones of a stored one.
    QStringList colunasGravadas(bool inserindo) const;
    void gravarRegistro(bool inserindo);
    QVariantList chave(bool antiga) const;
    QString condicaoChave() const;
    // The list's select: the whole one, or the list's columns only.
    QString selectLista() const;
    // Reads the columns the list left out of the current record, once a record and list.
    void completarRegistro();

    QWidget *m_areaCampos = nullptr;
    QLineEdit *m_campoCodigo = nullptr;
    QList<QToolButton *> m_navegador;
    QSet<QString> m_completos; // codes whose rows hold every column
};
