#pragma once

#include "platform/escpos/escpossettings.h"
#include "postings/ucamposrecibo.h"

#include <QDialog>
#include <QList>
#include <QSqlRecord>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class Report;
class TableDataSource;

// Receipts of the four kinds of records: a gold analysis (the analysis ticket), a ledger
// posting, a payment order and a liquidation of payment orders. A receipt prints as text
// on the receipt printer (a "*.LAY" layout, postings/ulayoutrecibo.h, printer set up by
// "PosPrinterTeste.ini") or through the report engine (a "*.lrf" layout: preview, printer,
// PDF), as the workstation's settings ImprimirAnalizeTexto, ImprimirOpsTexto and
// ImprimirRecCtaTexto say ('S' = text). Liquidations always use the report layout.
//
// The four entry procedures take the same five arguments:
//   imprime   false: nothing happens (also when id is blank)
//   direto    the edit switch: open the receipt's layout for editing instead of printing
//             (text layouts in the in-app editor, report layouts in the designer; the
//             analysis ticket in report mode prints as usual)
//   modal     true: ask first in the form "Impressão de Tickets" ("Imprimir" prints,
//             "Cancelar" does nothing; ImpPadraoNao 'S' makes "Cancelar" the default);
//             false (or direto): print at once
//   id        IDANALIZE, IDCONTA, CODOPS or CODOPLIQUIDACAO (cut to 12 characters)
//   enviapdf  export the report layout to PDF instead of printing, then send the PDF by
//             WhatsApp (EnviarArquivoWhatsApp: contacts, message, queue); forces report mode
//
//     ImprimeTicketAnalise(true, false, false, idAnalise, false);  // after saving: prints
//     ImprimeReciboConta(true, false, true, CodigoGerado, false);   // asks, then prints
//     ImprimeReciboConta(true, false, false, idConta, true);        // PDF to WhatsApp
//     ImprimeReciboOP(true, true, false, codOps, false);            // edit the layout
//
// Call them after the save's commit, outside any transaction. A missing layout shows
// 'Layout "NAME" não encontrado' and prints nothing; a record that does not exist shows
// "Registro não encontrado". Errors of the database, of the layout (ErroLayout) and of
// the printer (EscPosError) are thrown to the caller (the application's handler); the
// form is freed in every case.
void ImprimeTicketAnalise(bool imprime, bool direto, bool modal, const QString &id, bool enviapdf);
void ImprimeReciboConta(bool imprime, bool direto, bool modal, const QString &id, bool enviapdf);
void ImprimeReciboOP(bool imprime, bool direto, bool modal, const QString &id, bool enviapdf);
void ImprimeReciboOPLiquidacao(bool imprime, bool direto, bool modal, const QString &id,
                               bool enviapdf);

// The analysis select shared by the analysis ticket and the analysis listings (reprint,
// deletion, movement): the columns the receipts read, the user's name in `usuario`, up to
// and without its where clause. Callers add "where a.codempresa = :codempresa ...".
extern const QString SqlAnaliseOuro;
// The analysis ticket's own read of one analysis, for the analysis screen to prepare.
QString SqlTicketAnalise();

// The receipt printer's settings from an INI file (sections PosPrinter, Barras, QRCode,
// Logo), read as it is now; an absent key keeps the default of EscPosSettings. The file is
// never written.
EscPosSettings ConfiguraPosPrinter(const QString &arquivoIni);
// PastaSistema + "PosPrinterTeste.ini"
QString ArquivoPosPrinter();

// The print form. Made and freed by the entry procedures only; public for them and tests.
class Tfticketimp : public QDialog
{
    Q_OBJECT
public:
    explicit Tfticketimp(QWidget *parent = nullptr);
    ~Tfticketimp() override;

    // Exactly one of the four ids is set.
    QString idanalize;
    QString codops;
    QString idconta;
    QString codopliquidacao;
    bool impdireto = false;                 // the edit switch
    QString imptexto = QStringLiteral("N"); // 'S': text layout on the receipt printer
    bool enviapdf = false;
    QString arquivoPDF; // the file exported last

    QPushButton *bimprimir = nullptr;
    QPushButton *bcancelar = nullptr;

    // Prints (or edits) the receipt of the id that is set, then closes the form.
    void bimprimirClick();

    // The loaded rows (one, or one per order of a liquidation).
    const QList<QSqlRecord> &qrimpressao() const { return m_linhas; }
    TipoRecibo tipo() const;
    // What the field codes read for a loaded row: the row, the company, the user, the clock.
    DadosRecibo dadosRecibo(int linha = 0) const;
    // The layout file of the kind and the loaded row, and the kind's PDF name.
    QString nomeLayout() const;
    QString nomeArquivoPDF() const;

private:
    void buildLayout();
    bool carregaRegistro();
    void imprimeRelatorio(const QString &caminho);
    bool exportaPDF(const QString &caminho);
    void enviaPDF();

    QList<QSqlRecord> m_linhas;
    Report *frReport1 = nullptr;        // owned by the form
    TableDataSource *m_fonte = nullptr; // owned by the form
};

// Expands a text layout file for the form's record and prints it on the receipt printer
// set up from ArquivoPosPrinter(). A missing file shows "Não encontrei " + path.
void InterpretaLayout(Tfticketimp *form, const QString &caminho);

// The modal editor of a text layout: the file's text in a plain editor, saved in the
// encoding and line ends it had. Replaces the external text editor of the old stations.
class LayoutTextEditor : public QDialog
{
    Q_OBJECT
public:
    explicit LayoutTextEditor(const QString &caminho, QWidget *parent = nullptr);

    QPlainTextEdit *editor = nullptr;
    QPushButton *btSalvar = nullptr;
    QPushButton *btCancelar = nullptr;

    // Writes the text back; false (with a warning) when it cannot be written.
    bool salvar();

private:
    void buildLayout();

    QString m_caminho;
    bool m_utf8 = true;
    bool m_crlf = false;
};
