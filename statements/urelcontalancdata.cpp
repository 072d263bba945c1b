#include "statements/urelcontalancdata.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "data/urelatorio.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "statements/urelcontalancdataregras.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

Tfrelcontalancdata::Tfrelcontalancdata(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frelcontalancdata"));
    setWindowTitle(QStringLiteral("Lançamentos por Data"));
    qrlancamentos = new MemoryDataset(this);
    qrlancamentos->setObjectName(QStringLiteral("qrlancamentos"));
    frReport1 = new Report(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    // m_fonte has no parent, so the destructor takes it out of the report and deletes it.
    m_fonte = new DatasetSource(QStringLiteral("qrlancamentos"), qrlancamentos);
    frReport1->addDataSource(m_fonte);
    // The declared names match those answered in valorRelatorio; NomeRel is answered there without
    // being declared here.
    frReport1->onBeginDoc = [](Report &r) {
        r.addVariables(QStringLiteral("Filtros"),
                       {"DataIniLanc", "DataFinlanc", "UsuarioLanc", "TipoDataLanc", "TipoLanc"});
    };
    frReport1->onGetValue = [this](const QString &n, QVariant &v) { valorRelatorio(n, v); };
    buildLayout();
    preencherUsuarios();
    beditar->setVisible(NomeUsuario == QLatin1String("ADMIN"));
}

Tfrelcontalancdata::~Tfrelcontalancdata()
{
    // The report is cleared of its sources first, so it keeps no pointer to m_fonte once m_fonte
    // is deleted. frReport1 itself is freed later as a child of the dialog.
    frReport1->clearDataSources();
    delete m_fonte;
}

void Tfrelcontalancdata::buildLayout()
{
    dtinicio = new DateEdit;
    dtinicio->setObjectName(QStringLiteral("dtinicio"));
    dtfinal = new DateEdit;
    dtfinal->setObjectName(QStringLiteral("dtfinal"));
    combo_tipo_data = new QComboBox;
    combo_tipo_data->setObjectName(QStringLiteral("combo_tipo_data"));
    // The item index, not its text, becomes FiltroLancData::relacao in BREIMPRIMIRClick.
    combo_tipo_data->addItems(
        {"Data Lanc. <> Data Atual", "Data Lanc. >> Data Atual", "Data Lanc. << Data Atual", ""});
    cbusuario = new QComboBox;
    cbusuario->setObjectName(QStringLiteral("cbusuario"));
    cbtipolancamento = new QComboBox;
    cbtipolancamento->setObjectName(QStringLiteral("cbtipolancamento"));
    // The index is turned into a filter value by Tipo3DoItem.
    cbtipolancamento->addItems({"Todos", "Clientes", "Funcionários", "Despesas"});
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"));
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));
    BREIMPRIMIR = new QPushButton(QIcon(QStringLiteral(":/icons/16/document-print.png")),
                                  QStringLiteral("&Imprimir"));
    BREIMPRIMIR->setObjectName(QStringLiteral("BREIMPRIMIR"));
    beditar = new QPushButton(QIcon(QStringLiteral(":/icons/16/accessories-text-editor.png")),
                              QStringLiteral("Editar"));
    beditar->setObjectName(QStringLiteral("beditar"));
    BSAIR = new QPushButton(QIcon(QStringLiteral(":/icons/16/system-log-out.png")),
                            QStringLiteral("&Sair"));
    BSAIR->setObjectName(QStringLiteral("BSAIR"));

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data inicial:"), dtinicio);
    campos->addRow(QStringLiteral("Data final"), dtfinal);
    campos->addRow(QStringLiteral("Tipo data:"), combo_tipo_data);
    campos->addRow(QStringLiteral("Usuários:"), cbusuario);
    campos->addRow(QStringLiteral("Tipo Lançamento"), cbtipolancamento);
    campos->addRow(QString(), chkWhatsApp);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {BREIMPRIMIR, beditar, BSAIR})
        botoes->addWidget(b);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addLayout(botoes);

    connect(BREIMPRIMIR, &QPushButton::clicked, this, [this] { BREIMPRIMIRClick(false); });
    // Editar reuses the print path with editar set, which also lets it go on with an empty result.
    connect(beditar, &QPushButton::clicked, this, [this] { BREIMPRIMIRClick(true); });
    connect(BSAIR, &QPushButton::clicked, this, &QDialog::reject);

    m_navegacao = new EnterNavigation(this);
    // Enter on Imprimir prints and Enter on Sair closes. Both return Stay, so focus does not move
    // on.
    m_navegacao->onEnter(BREIMPRIMIR, [this] {
        BREIMPRIMIRClick(false);
        return EnterNavigation::Stay;
    });
    m_navegacao->onEnter(BSAIR, [this] {
        reject();
        return EnterNavigation::Stay;
    });
}

void Tfrelcontalancdata::preencherUsuarios()
{
    cbusuario->addItem(QStringLiteral("Todos"), QString());
    QSqlQuery q = ExecutarSql(DM->Con,
                              QStringLiteral("select usuario, codusuario from usuario where ativo "
                                             "= ?"),
                              {QStringLiteral("S")});
    while (q.next())
        cbusuario->addItem(q.value(0).toString(), q.value(1).toString());
}

void Tfrelcontalancdata::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Both dates are reset to DataSistema every time the dialog is shown.
    dtinicio->setDate(DataSistema);
    dtfinal->setDate(DataSistema);
    dtinicio->setFocus();
}

bool Tfrelcontalancdata::BREIMPRIMIRClick(bool editar)
{
    // If either date input fails its check, nothing is queried and the method returns false.
    if (!DateEdit::checkInputs({dtinicio, dtfinal}))
        return false;
    FiltroLancData f;
    f.inicio = dtinicio->date();
    f.fim = dtfinal->date();
    f.relacao = combo_tipo_data->currentIndex();
    f.codUsuario = cbusuario->currentData().toString();
    f.tipo3 = Tipo3DoItem(cbtipolancamento->currentIndex());
    const CondicaoSql sql = SqlLancamentosPorDigitacao(f);
    qrlancamentos->close();
    // Fields are cleared so that they are rebuilt from the new query on each run.
    qrlancamentos->clearFields();
    if (!qrlancamentos->open(DM->Con, sql.texto, sql.parametros))
        throw DatabaseError(qrlancamentos->lastError());
    // This runs after open, because only then do the fields exist.
    FormataCamposValor(qrlancamentos);
    // An empty result stops a normal print with a warning. In edit mode it goes on, so the layout
    // can be edited with no rows.
    if (qrlancamentos->isEmpty() && !editar) {
        Aviso(QStringLiteral("Não existem dados filtrados para emitir relatório"),
              QStringLiteral("Atenção"));
        return false;
    }
    // Every row is fetched before printing.
    qrlancamentos->fetchAll();
    const bool whatsapp = chkWhatsApp->isChecked();
    // A PDF path is built from PastaPDF only when WhatsApp is checked; otherwise the file name
    // passed on is empty.
    const QString arquivo =
        whatsapp
            ? NomeArquivoPDF(QDir(PastaPDF).filePath(QStringLiteral("REL_LANC_DATA_DIFERENTE")))
            : QString();
    const bool ok =
        ImprimeRelatorio(frReport1, QStringLiteral("rellancdata.lrf"), editar, whatsapp, arquivo);
    // The file is sent only after ImprimeRelatorio reports success.
    if (ok && whatsapp)
        EnviarArquivoWhatsApp(this, arquivo);
    return ok;
}

void Tfrelcontalancdata::valorRelatorio(const QString &nome, QVariant &valor)
{
    const auto e = [&](const char *n) {
        return nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    // A name that matches none of these leaves valor unchanged. The dates are passed as the edits'
    // displayed text.
    if (e("NomeRel"))
        valor = QStringLiteral(" Relação de Lancamento por Data");
    else if (e("DataIniLanc"))
        valor = dtinicio->text();
    else if (e("DataFinlanc"))
        valor = dtfinal->text();
    else if (e("UsuarioLanc"))
        valor = cbusuario->currentText();
    else if (e("TipoDataLanc"))
        valor = combo_tipo_data->currentText();
    else if (e("TipoLanc"))
        valor = cbtipolancamento->currentText();
}
