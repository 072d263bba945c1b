/*
 * Prints receipts for four kinds of record: gold analyses, payment orders, account postings and
 * payment liquidations. The four entry functions call imprimeRecibo, which sets one id field and
 * the text-mode flag on a Tfticketimp. It then either runs bimprimirClick at once or shows the
 * dialog. bimprimirClick loads the rows, picks a layout from tipo() and the mode, and sends text
 * layouts to the ESC/POS printer or to LayoutTextEditor. Report layouts go to imprimeRelatorio,
 * which builds a table source and prints, previews or exports a PDF for WhatsApp. tipo() infers
 * the kind from which id is set, checked in a fixed order.
 */
#include "postings/uticketimp.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulayouts.h"
#include "data/urelatorio.h"
#include "platform/env/environment.h"
#include "platform/escpos/escposprinter.h"
#include "platform/ini/inifile.h"
#include "platform/report/report.h"
#include "platform/report/reportdatasource.h"
#include "platform/report/reportrenderer.h"
#include "platform/text/cp1252.h"
#include "postings/ulayoutrecibo.h"
#include "whatsapp/uwappmensagem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>

// A price per gram is stored for every analysis the screen saves; a loose entry may store
// none with a real weight of 0, and the division must then give null, not an error.
const QString SqlAnaliseOuro =
    QStringLiteral("select "
                   "a.codempresa, a.idanalize, a.horario, "
                   "a.data, a.pesoreal, a.pesoseco, a.pesomolhado, "
                   "coalesce(a.precograma, (a.totalpago / nullif(a.pesoreal, 0))) as precograma, "
                   "a.totalpago, a.precomil, a.cliente, "
                   "a.garimpo, a.codusuario, a.teor, a.pesofino, "
                   "a.precofino, coalesce(a.fundido,0) as fundido, "
                   "a.precofechamento, b.usuario "
                   "from analizeouro a "
                   "left outer join usuario b on (a.codempresa = b.codempresa "
                   "and a.codusuario = b.codusuario) ");

namespace
{

// The join through ops_liquidacao_ops gives one row per linked order, and the report iterates over
// those rows.
const QString sqlLiquidacao = QStringLiteral(
    "select a.*,c.usuario, "
    "d.favorecido, d.cpfcnpjfavorecido, d.obser1, d.valor, "
    "d.banco, d.agencia, d.conta, d.tipopagamento, d.documento, d.taxa "
    "from ops_liquidacao a "
    "inner join ops_liquidacao_ops b on (a.codempresa = b.codempresa and "
    "a.codopliquidacao = b.codopliquidacao) "
    "left outer join usuario c on (a.codempresa = c.codempresa and a.codusuario = c.codusuario) "
    "left outer join ops d on (b.codops = d.codops and a.codempresa = d.codempresa) "
    "where a.codempresa = :codempresa and a.codopliquidacao = :codopliquidacao");

const QString sqlOrdem = QStringLiteral(
    "select a.*,b.usuario from ops a "
    "left outer join usuario b on (a.codempresa = b.codempresa and a.codusuario = b.codusuario) "
    "where a.codempresa = :codempresa and a.codops = :codops");

// The counter-posting and its person are looked up in the posting's own company, so that
// a code used by two companies gives one receipt.
const QString sqlConta = QStringLiteral(
    "select a.*,b.usuario, a.codigo as codigo1, c.nome as nome1, c.razao as razao1, "
    "d.idconta as idconta2, d.codigo as codigo2, e.nome as nome2, e.razao as razao2 "
    "from conta a "
    "left outer join conta d on (d.codempresa = a.codempresa and d.idconta = "
    "(case when a.tipo1 = 'D' then a.credito_idconta else a.debito_idconta end)) "
    "left outer join usuario b on (a.codempresa = b.codempresa and a.codusuario = b.codusuario) "
    "left outer join pessoas c on (a.codempresa = c.codempresa and a.codigo = c.codpessoa) "
    "left outer join pessoas e on (d.codempresa = e.codempresa and d.codigo = e.codpessoa) "
    "where a.codempresa = :codempresa "
    "and a.idconta = :idconta ");

// Report variables answered with the value the receipt layouts give the same code.
const char *const variaveisRecibo[] = {
    "VLR_EXTENSO", "DATA_EXTENSO", "REFERENTE", "ENDERECOCOMPLETO", "PESOREAL",  "PESOSECO",
    "PESOMOLHADO", "PRECOGRAMA",   "PRECOFINO", "PRECOMIL",         "TOTALPAGO", "TEOR",
};

// Linear, case-sensitive comparison with each entry of variaveisRecibo.
bool variavelRecibo(const QString &nome)
{
    for (const char *v : variaveisRecibo)
        if (nome == QLatin1String(v))
            return true;
    return false;
}

// Any value other than "S", including an empty one, gives "N".
QString textoModo(const QString &configuracao)
{
    return configuracao == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
}

// An id is a code of digits; anything that could leave the folder stays out of the name.
QString idNoArquivo(const QString &id)
{
    // Each '/', '\\' and ':' becomes '_', so "12/3" gives "12_3".
    QString r = id;
    for (QChar &c : r)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    return r;
}

// The printer of report receipts: entry ImpressoraGraficaPadrao of the printer list; -1
// (or an entry that is not there) is the default printer.
QString impressoraGrafica()
{
    // An empty name stands for the default printer, and the print error message shows it as
    // "padrão".
    const QList<QPrinterInfo> impressoras = QPrinterInfo::availablePrinters();
    if (ImpressoraGraficaPadrao < 0 || ImpressoraGraficaPadrao >= impressoras.size())
        return QString();
    return impressoras.at(ImpressoraGraficaPadrao).printerName();
}

enum class Campo { Analise, Ordem, Conta, Liquidacao };

// Nothing happens when imprime is false or the id is blank. Only the first 12 characters of the id
// are kept, so a 15-character id loses its last 3.
void imprimeRecibo(Campo campo, bool imprime, bool direto, bool modal, const QString &id,
                   bool enviapdf)
{
    if (!imprime || EstaVazio(id))
        return;
    // The form is destroyed when this function returns. In direct or non-modal mode it is never
    // shown; it only does the printing synchronously.
    auto form = std::make_unique<Tfticketimp>();
    const QString codigo = id.left(12);
    switch (campo) {
    case Campo::Analise:
        form->idanalize = codigo;
        form->imptexto = textoModo(ImprimirAnalizeTexto);
        break;
    case Campo::Ordem:
        form->codops = codigo;
        form->imptexto = textoModo(ImprimirOpsTexto);
        // Only the payment order receipt changes the title, and the title label follows the
        // change.
        form->setWindowTitle(QStringLiteral("Imprimir Recibo?"));
        break;
    case Campo::Conta:
        form->idconta = codigo;
        form->imptexto = textoModo(ImprimirRecCtaTexto);
        break;
    case Campo::Liquidacao:
        form->codopliquidacao = codigo;
        // Liquidations always use the report layout, whatever the text settings say.
        form->imptexto = QStringLiteral("N");
        break;
    }
    form->enviapdf = enviapdf;
    form->impdireto = direto;
    if (direto || !modal)
        form->bimprimirClick();
    else
        Environment::instance().execDialog(form.get());
}

} // namespace

void ImprimeTicketAnalise(bool imprime, bool direto, bool modal, const QString &id, bool enviapdf)
{
    imprimeRecibo(Campo::Analise, imprime, direto, modal, id, enviapdf);
}

void ImprimeReciboConta(bool imprime, bool direto, bool modal, const QString &id, bool enviapdf)
{
    imprimeRecibo(Campo::Conta, imprime, direto, modal, id, enviapdf);
}

void ImprimeReciboOP(bool imprime, bool direto, bool modal, const QString &id, bool enviapdf)
{
    imprimeRecibo(Campo::Ordem, imprime, direto, modal, id, enviapdf);
}

void ImprimeReciboOPLiquidacao(bool imprime, bool direto, bool modal, const QString &id,
                               bool enviapdf)
{
    imprimeRecibo(Campo::Liquidacao, imprime, direto, modal, id, enviapdf);
}

QString ArquivoPosPrinter()
{
    // PastaSistema is joined with no separator here and in nomeArquivoPDF, while PastaPDF gets a
    // '/'.
    return PastaSistema + QStringLiteral("PosPrinterTeste.ini");
}

EscPosSettings ConfiguraPosPrinter(const QString &arquivoIni)
{
    IniFile ini(arquivoIni);
    // Reloaded before reading, so the current contents of the file are used.
    ini.reload();
    EscPosSettings s;
    const QString pos = QStringLiteral("PosPrinter");
    // Each helper falls back to the value already in s when the key is missing. integer and
    // boolean get it as their default, and texto assigns only when the key exists.
    const auto inteiro = [&ini](const QString &secao, const char *chave, int &campo) {
        campo = ini.integer(secao, QLatin1String(chave), campo);
    };
    const auto byte = [&ini](const QString &secao, const char *chave, int &campo) {
        // The value is clamped to 0..255, so 300 becomes 255 and -5 becomes 0.
        campo = qBound(0, ini.integer(secao, QLatin1String(chave), campo), 255);
    };
    const auto booleano = [&ini](const QString &secao, const char *chave, bool &campo) {
        campo = ini.boolean(secao, QLatin1String(chave), campo);
    };
    const auto texto = [&ini](const QString &secao, const char *chave, QString &campo) {
        if (ini.contains(secao, QLatin1String(chave)))
            campo = ini.value(secao, QLatin1String(chave));
    };

    inteiro(pos, "Modelo", s.model);
    texto(pos, "Porta", s.port);
    inteiro(pos, "Colunas", s.columns);
    // Line spacing is touched only when the key is present; otherwise s.lineSpacing keeps its
    // default.
    if (ini.contains(pos, QStringLiteral("EspacoEntreLinhas"))) {
        int espaco = -1;
        byte(pos, "EspacoEntreLinhas", espaco);
        s.lineSpacing = espaco;
    }
    inteiro(pos, "LinhasBuffer", s.linesBuffered);
    inteiro(pos, "LinhasPular", s.linesFed);
    booleano(pos, "CortarPapel", s.cutPaper);
    booleano(pos, "ControlePorta", s.portControl);
    booleano(pos, "TraduzirTags", s.translateTags);
    booleano(pos, "IgnorarTags", s.ignoreTags);
    texto(pos, "ArqLog", s.logFile);
    inteiro(pos, "PaginaDeCodigo", s.codePage);
    texto(pos, "DeviceParams", s.deviceParams);

    const QString barras = QStringLiteral("Barras");
    inteiro(barras, "Largura", s.barcode.width);
    inteiro(barras, "Altura", s.barcode.height);
    booleano(barras, "HRI", s.barcode.hri);

    const QString qr = QStringLiteral("QRCode");
    inteiro(qr, "Tipo", s.qrCode.type);
    inteiro(qr, "LarguraModulo", s.qrCode.moduleWidth);
    inteiro(qr, "ErrorLevel", s.qrCode.errorLevel);

    const QString logo = QStringLiteral("Logo");
    byte(logo, "KC1", s.logo.kc1);
    byte(logo, "KC2", s.logo.kc2);
    byte(logo, "FatorX", s.logo.factorX);
    byte(logo, "FatorY", s.logo.factorY);
    return s;
}

// ---- The print form

Tfticketimp::Tfticketimp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fticketimp"));
    setWindowTitle(QStringLiteral("Impressão de Tickets"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    frReport1 = new Report(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    buildLayout();
    connect(bimprimir, &QPushButton::clicked, this, &Tfticketimp::bimprimirClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

Tfticketimp::~Tfticketimp()
{
    // The source is detached from the report before it is deleted, so the report never holds a
    // pointer to freed data.
    frReport1->clearDataSources();
    delete m_fonte;
}

void Tfticketimp::buildLayout()
{
    setAutoFillBackground(true);
    QPalette cores = palette();
    cores.setColor(QPalette::Window, Qt::black);
    cores.setColor(QPalette::WindowText, Qt::white);
    setPalette(cores);

    auto *figura = new QLabel(this);
    figura->setObjectName(QStringLiteral("Image1"));
    figura->setPixmap(QPixmap(QStringLiteral(":/icons/32/document-print.png"))
                          .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *titulo = new QLabel(windowTitle(), this);
    titulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont fonte = titulo->font();
    fonte.setPointSize(fonte.pointSize() + 4);
    fonte.setBold(true);
    titulo->setFont(fonte);
    // The label follows the window title, so a setWindowTitle after construction, as imprimeRecibo
    // does for orders, updates it.
    connect(this, &QWidget::windowTitleChanged, titulo, &QLabel::setText);

    bimprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    bimprimir->setObjectName(QStringLiteral("bimprimir"));
    bcancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // With ImpPadraoNao "S", Cancelar is the default button, so Enter cancels the print.
    QPushButton *padrao = ImpPadraoNao == QLatin1String("S") ? bcancelar : bimprimir;
    padrao->setDefault(true);
    padrao->setFocus();

    auto *topo = new QHBoxLayout;
    topo->addWidget(figura);
    topo->addWidget(titulo, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bimprimir);
    botoes->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(botoes);
    setFixedSize(360, 140);
}

QString SqlTicketAnalise()
{
    // SqlAnaliseOuro ends with a space, so the where clause appends cleanly.
    return SqlAnaliseOuro +
           QStringLiteral("where ((a.codempresa = :codempresa) and (a.idanalize = :idanalize))");
}

TipoRecibo Tfticketimp::tipo() const
{
    // A liquidation id wins over the others, then the analysis id, then the order id. Conta is the
    // fallback even when idconta is empty.
    if (!codopliquidacao.isEmpty())
        return TipoRecibo::Liquidacao;
    if (!idanalize.isEmpty())
        return TipoRecibo::Analise;
    if (!codops.isEmpty())
        return TipoRecibo::OrdemPagamento;
    return TipoRecibo::Conta;
}

bool Tfticketimp::carregaRegistro()
{
    QString sql;
    QString id;
    switch (tipo()) {
    case TipoRecibo::Liquidacao:
        sql = sqlLiquidacao;
        id = codopliquidacao;
        break;
    case TipoRecibo::Analise:
        sql = SqlTicketAnalise();
        id = idanalize;
        break;
    case TipoRecibo::OrdemPagamento:
        sql = sqlOrdem;
        id = codops;
        break;
    case TipoRecibo::Conta:
        sql = sqlConta;
        id = idconta;
        break;
    }
    m_linhas.clear();
    // The values are given in order, and each of the four queries names :codempresa before its id
    // parameter.
    QSqlQuery q = ExecutarSql(DM->Con, sql, {CodEmpresa, id});
    while (q.next())
        m_linhas << q.record();
    // False when no row matched, which bimprimirClick reports as "Registro não encontrado".
    return !m_linhas.isEmpty();
}

DadosRecibo Tfticketimp::dadosRecibo(int linha) const
{
    DadosRecibo d;
    d.tipo = tipo();
    // An out-of-range row leaves d.linha at its default. Company fields are filled only when
    // qrempresas is open and has data.
    if (linha >= 0 && linha < m_linhas.size())
        d.linha = LinhaRecibo(m_linhas.at(linha));
    if (DM && DM->qrempresas.isOpen() && !DM->qrempresas.isEmpty()) {
        d.fantasia = DM->qrempresas.asString(QStringLiteral("FANTASIA"));
        d.razao = DM->qrempresas.asString(QStringLiteral("RAZAO"));
        d.cnpj = DM->qrempresas.asString(QStringLiteral("CNPJ"));
    }
    d.usuario = NomeUsuario;
    d.agora = Environment::instance().now();
    return d;
}

QString Tfticketimp::nomeLayout() const
{
    const bool texto = imptexto == QLatin1String("S");
    switch (tipo()) {
    case TipoRecibo::Liquidacao:
        return QStringLiteral("reciboopsliquidacao.lrf");
    case TipoRecibo::Analise:
        return texto ? QStringLiteral("TICKET.LAY") : QStringLiteral("ticket.lrf");
    case TipoRecibo::OrdemPagamento:
        return texto ? QStringLiteral("TICKETOPS.LAY") : QStringLiteral("reciboops.lrf");
    case TipoRecibo::Conta:
        break;
    }
    // A posting is a transfer when the first row has a non-blank IDCONTA2, meaning the join found
    // a counter-posting.
    const bool transferencia =
        !m_linhas.isEmpty() &&
        !EstaVazio(m_linhas.first().value(QStringLiteral("IDCONTA2")).toString());
    if (transferencia)
        return texto ? QStringLiteral("TICKETCONTATRANSF.LAY")
                     : QStringLiteral("recibocontatransf.lrf");
    return texto ? QStringLiteral("TICKETCONTA.LAY") : QStringLiteral("reciboconta.lrf");
}

QString Tfticketimp::nomeArquivoPDF() const
{
    switch (tipo()) {
    case TipoRecibo::Liquidacao:
        // Liquidation and order files go under PastaSistema, and analysis files go under PastaPDF.
        return PastaSistema + QStringLiteral("OPSLIQ_RECIBO_") + idNoArquivo(codopliquidacao) +
               QStringLiteral(".PDF");
    case TipoRecibo::Analise:
        return PastaPDF + QStringLiteral("/ANALISE_") + idNoArquivo(idanalize) +
               QStringLiteral(".PDF");
    case TipoRecibo::OrdemPagamento:
        return PastaSistema + QStringLiteral("OPS_RECIBO_") + idNoArquivo(codops) +
               QStringLiteral(".PDF");
    case TipoRecibo::Conta:
        break;
    }
    const QString contra = m_linhas.isEmpty()
                               ? QString()
                               : m_linhas.first().value(QStringLiteral("IDCONTA2")).toString();
    // A transfer carries both ids: idconta 15 with counter-posting 22 gives
    // CONTA_TRANSF_RECIBO_15_22.PDF. Otherwise the id follows "CONTA_RECIBO" directly, as in
    // CONTA_RECIBO15.PDF.
    if (!EstaVazio(contra))
        return PastaSistema + QStringLiteral("CONTA_TRANSF_RECIBO_") + idNoArquivo(idconta) +
               QLatin1Char('_') + idNoArquivo(contra) + QStringLiteral(".PDF");
    return PastaSistema + QStringLiteral("CONTA_RECIBO") + idNoArquivo(idconta) +
           QStringLiteral(".PDF");
}

void Tfticketimp::bimprimirClick()
{
    // A PDF needs the report layout.
    if (imptexto == QLatin1String("S") && enviapdf)
        imptexto = QStringLiteral("N");

    // A missing record closes the dialog with accept, not reject.
    if (!carregaRegistro()) {
        Aviso(QStringLiteral("Registro não encontrado"), QStringLiteral("Atenção"));
        accept();
        return;
    }

    const QString nome = nomeLayout();
    const QString caminho = BaixaLayout(nome);
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
        // The requested name is shown when BaixaLayout returned no path; otherwise the file name
        // of that path is shown.
        const QString mostrado = caminho.isEmpty() ? nome : QFileInfo(caminho).fileName();
        Aviso(QStringLiteral("Layout \"") + mostrado + QStringLiteral("\" não encontrado"),
              QStringLiteral("Atenção"));
        accept();
        return;
    }

    // In text mode, direct printing opens the layout in LayoutTextEditor, and otherwise the layout
    // is interpreted and sent to the ESC/POS printer.
    if (imptexto == QLatin1String("S")) {
        if (impdireto) {
            LayoutTextEditor editor(caminho, this);
            Environment::instance().execDialog(&editor);
        } else {
            InterpretaLayout(this, caminho);
        }
    } else {
        imprimeRelatorio(caminho);
    }
    // Reached after every branch. An exception thrown by imprimeRelatorio skips it and propagates
    // to the caller.
    accept();
}

void Tfticketimp::imprimeRelatorio(const QString &caminho)
{
    // The previous source is removed and deleted first, so repeated prints do not leave the report
    // pointing at freed data.
    frReport1->clearDataSources();
    delete m_fonte;
    m_fonte = nullptr;
    // Column names come from the first row. Empty m_linhas gives a source with no columns and no
    // rows.
    QStringList campos;
    if (!m_linhas.isEmpty())
        for (int i = 0; i < m_linhas.first().count(); ++i)
            campos << m_linhas.first().fieldName(i);
    auto fonte = std::make_unique<TableDataSource>(QStringLiteral("qrimpressao"), campos);
    for (const QSqlRecord &r : std::as_const(m_linhas)) {
        QVariantList valores;
        for (int i = 0; i < r.count(); ++i)
            valores << r.value(i);
        fonte->addRow(valores);
    }
    // m_fonte takes ownership; it is deleted in the destructor or on the next call.
    m_fonte = fonte.release();
    frReport1->addDataSource(m_fonte);
    // A valid system value, or a name outside variaveisRecibo, is left as it is. Only receipt
    // variables are taken from the receipt data of the current row.
    frReport1->onGetValue = [this](const QString &nome, QVariant &valor) {
        ValorVariavelSistema(nome, valor);
        if (valor.isValid() || !variavelRecibo(nome))
            return;
        // Answered even when empty, so that no column of the same name prints instead.
        const int linha = qBound(0, m_fonte->currentRow(), int(m_linhas.size()) - 1);
        valor = SubstituiCampos(dadosRecibo(linha), nome).texto;
    };

    const QString nome = QFileInfo(caminho).fileName();
    const QString impressora = impressoraGrafica();
    const bool analise = tipo() == TipoRecibo::Analise;

    // Non-analysis receipts in direct mode are checked before enviapdf. They go to
    // ImprimeRelatorio with the same true third argument that the analysis forms' "Editar" button
    // passes.
    if (!analise && impdireto) {
        ImprimeRelatorio(frReport1, nome, true, false, QString());
        return;
    }
    // When a PDF is requested, nothing is printed; the file is sent only if the export produced
    // it.
    if (enviapdf) {
        if (exportaPDF(caminho))
            enviaPDF();
        return;
    }
    // Analyses go straight to the printer unless ImprimirAnalizeVisualiza is "S" and a printer
    // index is set. With "S" but index -1, the ticket still prints at once, to the default
    // printer.
    if (analise &&
        !(ImprimirAnalizeVisualiza == QLatin1String("S") && ImpressoraGraficaPadrao > -1)) {
        // Printed at once on the chosen printer, without a dialog.
        frReport1->loadFromFile(caminho);
        // The formatter is set only when none is present, while fallbackValue is set on every
        // print.
        if (!frReport1->formatter)
            frReport1->formatter = FormataValorRelatorio;
        frReport1->fallbackValue = ValorVariavelSistema;
        RegistraVariaveisSistema(frReport1);
        const PreparedReport &preparado = frReport1->prepare();
        // A report with no pages prints nothing and raises no error.
        if (preparado.pages.isEmpty())
            return;
        if (!ReportRenderer::print(preparado, impressora))
            throw std::runtime_error(
                QStringLiteral("Não foi possível imprimir o ticket na impressora %1")
                    .arg(impressora.isEmpty() ? QStringLiteral("padrão") : impressora)
                    .toStdString());
        return;
    }
    ImprimeRelatorio(frReport1, nome, false, false, QString());
}

bool Tfticketimp::exportaPDF(const QString &caminho)
{
    // The name is stored in the member first, because enviaPDF sends that file.
    arquivoPDF = nomeArquivoPDF();
    const QString pasta = QFileInfo(arquivoPDF).path();
    if (!QDir().mkpath(pasta))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar a pasta %1").arg(pasta).toStdString());
    // An existing file is removed before export, so the isFile check below cannot be met by an
    // older PDF.
    if (QFileInfo::exists(arquivoPDF) && !QFile::remove(arquivoPDF))
        throw std::runtime_error(QStringLiteral("Não foi possível substituir o arquivo %1")
                                     .arg(arquivoPDF)
                                     .toStdString());
    const bool ok =
        ImprimeRelatorio(frReport1, QFileInfo(caminho).fileName(), false, true, arquivoPDF);
    // True only when ImprimeRelatorio succeeded and the file now exists.
    return ok && QFileInfo(arquivoPDF).isFile();
}

void Tfticketimp::enviaPDF()
{
    // The entry procedures make the form without owner: the contacts dialog has none.
    EnviarArquivoWhatsApp(parentWidget(), arquivoPDF);
}

void InterpretaLayout(Tfticketimp *form, const QString &caminho)
{
    if (!QFileInfo(caminho).isFile()) {
        Environment::instance().showMessage(Environment::Box::Information,
                                            QCoreApplication::applicationName(),
                                            QStringLiteral("Não encontrei ") + caminho);
        return;
    }
    // Only row 0 fills a text layout, so a multi-row record prints its first row.
    const QStringList recibo =
        ExpandeLayout(LeArquivoLayout(caminho), form->dadosRecibo(0), caminho);
    // The settings file is read at every receipt, so an edit counts on the next one.
    EscPosPrinter impressora(ConfiguraPosPrinter(ArquivoPosPrinter()));
    impressora.print(recibo.join(QLatin1Char('\n')));
}

// ---- The layout editor

LayoutTextEditor::LayoutTextEditor(const QString &caminho, QWidget *parent)
    : QDialog(parent), m_caminho(caminho)
{
    setObjectName(QStringLiteral("LayoutTextEditor"));
    setWindowTitle(QStringLiteral("Editar Layout - ") + QFileInfo(caminho).fileName());
    buildLayout();
    // LeArquivoLayout reports the file's encoding and line endings, and salvar writes them back
    // the same way.
    editor->setPlainText(LeArquivoLayout(caminho, &m_utf8, &m_crlf));
    editor->document()->setModified(false);
    // The editor closes only after a successful save; a failed save keeps it open with the text.
    connect(btSalvar, &QPushButton::clicked, this, [this] {
        if (salvar())
            accept();
    });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void LayoutTextEditor::buildLayout()
{
    editor = new QPlainTextEdit(this);
    editor->setObjectName(QStringLiteral("editor"));
    editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    btSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Enter writes a new line; it never closes the editor.
    for (QPushButton *botao : {btSalvar, btCancelar})
        botao->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btSalvar);
    botoes->addWidget(btCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(editor);
    layout->addLayout(botoes);
    resize(640, 520);
}

bool LayoutTextEditor::salvar()
{
    QString texto = editor->toPlainText();
    // A CP1252 file cannot hold every character, so the first unmappable one is shown and nothing
    // is written.
    if (!m_utf8 && !Cp1252::canEncode(texto)) {
        Aviso(QStringLiteral("Caracteres não suportados no layout: ") +
                  Cp1252::firstUnmappable(texto),
              QStringLiteral("Atenção"));
        editor->setFocus();
        return false;
    }
    // QPlainTextEdit gives '\n' line breaks, so CRLF files get their "\r\n" restored.
    if (m_crlf)
        texto.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old layout intact.
    QSaveFile arquivo(m_caminho);
    const QByteArray bytes = m_utf8 ? texto.toUtf8() : Cp1252::encode(texto);
    // A short write counts as a failure, just like a failed open or commit.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() ||
        !arquivo.commit()) {
        Aviso(QStringLiteral("Não foi possível gravar o layout ") + m_caminho +
                  QStringLiteral(": ") + arquivo.errorString(),
              QStringLiteral("Atenção"));
        return false;
    }
    editor->document()->setModified(false);
    return true;
}
