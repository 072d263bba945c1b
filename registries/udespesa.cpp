/*
 * Maintains expenses, which are PESSOAS rows with TIPO 'D' of the current company, on top of
 * TFCadastroPadrao. The constructor fills Tabela with the query, filter, parameters, written
 * columns and focus fields, then adds grid columns and calls buildFields to create and bind the
 * editors. depoisInserir fills a new row's fixed and audit values, validar requires a name, and
 * codigoNovo takes the code from the PESSOAS sequence.
 */
#include "registries/udespesa.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/fieldbinder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

TFDespesa::TFDespesa(QWidget *parent) : TFCadastroPadrao(parent)
{
    setObjectName(QStringLiteral("FDespesa"));
    setWindowTitle(QStringLiteral("Despesas"));
    Tabela.tabela = QStringLiteral("PESSOAS");
    Tabela.campoCodigo = QStringLiteral("CODPESSOA");
    // USUARIO comes from a subselect and is absent from Tabela.colunas below; the form only
    // displays it.
    Tabela.select = QStringLiteral(
        "SELECT CODEMPRESA, CODPESSOA, CODUSUARIO, DT_CAD, NOME, STATUS, TIPO, "
        "(SELECT USUARIO FROM USUARIO WHERE CODUSUARIO = pessoas.codusuario) AS USUARIO "
        "FROM PESSOAS");
    Tabela.where = QStringLiteral("WHERE TIPO = :TIPO AND CODEMPRESA = :CODEMPRESA");
    // Both WHERE parameters are fixed here: TIPO 'D' and the company current at construction.
    Tabela.parametros = {{QStringLiteral(":TIPO"), QStringLiteral("D")},
                         {QStringLiteral(":CODEMPRESA"), CodEmpresa}};
    Tabela.colunas = {QStringLiteral("CODEMPRESA"), QStringLiteral("CODPESSOA"),
                      QStringLiteral("CODUSUARIO"), QStringLiteral("DT_CAD"),
                      QStringLiteral("NOME"),       QStringLiteral("STATUS"),
                      QStringLiteral("TIPO")};
    Tabela.tabelaAuditoria = QStringLiteral("DESPESA");
    Tabela.campoFocoEdicao = QStringLiteral("NOME");
    Tabela.campoFocoInclusao = QStringLiteral("CODPESSOA");
    Tabela.campoOrdemInicial = QStringLiteral("NOME");
    m_editarAoAlterar = false; // the record goes into edit with the first change
    CriarCampos();

    DBGrid1->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("CÓDIGO"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("DESPESA"), 600);
    buildFields();
}

void TFDespesa::buildFields()
{
    auto *grade = new QGridLayout(areaCampos());
    const auto edit = [this](const QString &nome) {
        auto *e = new QLineEdit(areaCampos());
        e->setObjectName(nome);
        return e;
    };
    DBEdit1 = edit(QStringLiteral("DBEdit1"));
    DBEdit1->setMaximumWidth(120);
    DBCheckBox1 = new QCheckBox(QStringLiteral("Ativo"), areaCampos());
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBEdit2 = edit(QStringLiteral("DBEdit2"));
    DBEdit3 = edit(QStringLiteral("DBEdit3"));
    DBEdit3->setReadOnly(true);
    DBEdit3->setFocusPolicy(Qt::NoFocus);
    DBEdit3->setMaximumWidth(120);
    DBEdit4 = edit(QStringLiteral("DBEdit4"));
    DBEdit4->setReadOnly(true);
    DBEdit4->setFocusPolicy(Qt::NoFocus);
    DBEdit4->setMaximumWidth(200);

    grade->addWidget(rotulado(QStringLiteral("Codigo"), DBEdit1), 0, 0);
    grade->addWidget(DBCheckBox1, 0, 1, Qt::AlignBottom);
    grade->addWidget(rotulado(QStringLiteral("Despesa"), DBEdit2), 1, 0, 1, 3);
    grade->addWidget(rotulado(QStringLiteral("Data cadastro:"), DBEdit3), 2, 0);
    grade->addWidget(rotulado(QStringLiteral("Usuário cadastro:"), DBEdit4), 2, 1);
    grade->setColumnStretch(2, 1);
    grade->setRowStretch(3, 1);

    Campos->bind(DBEdit1, QStringLiteral("CODPESSOA"));
    // Checked is stored as "2", unchecked as "1". depoisInserir sets "2", so a new expense starts
    // with Ativo checked.
    Campos->bind(DBCheckBox1, QStringLiteral("STATUS"), QStringLiteral("2"), QStringLiteral("1"));
    Campos->bind(DBEdit2, QStringLiteral("NOME"));
    // Both audit fields are read-only and take no focus; their values come from depoisInserir or
    // the loaded row.
    Campos->bind(DBEdit3, QStringLiteral("DT_CAD"));
    Campos->bind(DBEdit4, QStringLiteral("USUARIO"));
    // The code editor is linked as the code field, which codigoNovo then supplies for new records.
    ligarCampoCodigo(DBEdit1);
    setTabOrder(DBEdit1, DBCheckBox1);
    setTabOrder(DBCheckBox1, DBEdit2);
}

void TFDespesa::depoisInserir()
{
    // USUARIO is set along with CODUSUARIO so the read-only field shows the name before the row is
    // saved.
    Registro->setValue(QStringLiteral("TIPO"), QStringLiteral("D"));
    Registro->setValue(QStringLiteral("STATUS"), QStringLiteral("2"));
    Registro->setValue(QStringLiteral("CODEMPRESA"), CodEmpresa);
    Registro->setValue(QStringLiteral("CODUSUARIO"), CodUsuario);
    Registro->setValue(QStringLiteral("DT_CAD"), DataSistema);
    Registro->setValue(QStringLiteral("USUARIO"), NomeUsuario);
}

bool TFDespesa::validar()
{
    // Only the name is required; other fields have defaults from depoisInserir.
    if (!EstaVazio(DBEdit2->text()))
        return true;
    Aviso(QStringLiteral("Despesa e um campo obrigatório"), QStringLiteral("Atenção"));
    DBEdit2->setFocus();
    return false;
}

QString TFDespesa::codigoNovo()
{
    // The typed code was only checked; the account always takes the next code.
    return ProximoCodigo(QStringLiteral("PESSOAS"));
}

// Enter in the search opens the list instead of running a separate search.
void TFDespesa::enterPesquisa()
{
    AbrirLista();
}
