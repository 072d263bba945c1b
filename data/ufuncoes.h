#pragma once

#include "data/condicaosql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Shared state set at start-up and log-in, and the small routines every form uses.

using TArrayStr = QStringList;

// Identity and dates
inline QString CodEmpresa;
inline QString CodUsuario;
inline QString NomeUsuario;
inline QString AuditoriaUsuario;
inline QString NomeTerminal;
inline QDate DataSistema;
inline QDate DataLancamento;
inline QString HostBanco;
inline bool ConectadoBanco = false;
inline QString FormatoDataSql;

// Dialog answers and scratch fields
inline bool Confirmou = false;
inline QString PesqCliCodigo;
inline QString PesqCliNome;
inline QString PesqCodigo;
inline QString PesqCliTipo;
inline QString PesqCliCpfCnpj;
inline QString PesqCodEmpresa;
inline QString PesqNome;
inline QString CodigoGerado;
inline QString FiltroSql1, FiltroSql2, FiltroSql3, FiltroSql4, FiltroSql5;

// Folders (ending with "/"), company data and printing switches
inline QString PastaSistema;
inline QString ArquivoConfLocais;
inline QString PastaPDF;
inline QString PastaLayouts;
inline QString EmpresaFantasia, EmpresaRazao, EmpresaEndereco, EmpresaNumero, EmpresaBairro,
    EmpresaCep, EmpresaCidade, EmpresaFone, EmpresaFrequencia;
inline QString TextoContato;
inline QString ImprimirAnalizeTexto, ImprimirOpsTexto, ImprimirRecCtaTexto, ImpPadraoNao;
inline QString ImprimirAnalizeVisualiza;
inline int ImpressoraGraficaPadrao = 0;
inline bool DownloadConcluido = false;

// Hidden rights, set at log-in
inline bool LiberaDelecaoLancamento = false;
inline bool LiberaAlteraDataLancamento = false;
inline bool LiberaAlteraDataOps = false;
inline bool LiberaDelecaoOps = false;
inline bool LiberaMilAbaixoMinimo = false;
inline bool LiberaContaSemLimite = false;
inline bool LiberaConfidencialCliente = false;
inline bool LiberaBloqueioBot = false;

// Message boxes; the text starts with the user's name when one is logged in.
QString TextoComUsuario(const QString &mensagem);
void Aviso(const QString &mensagem, const QString &titulo);
bool Confirma(const QString &mensagem, const QString &titulo);
void Informacao(const QString &mensagem, const QString &titulo);

// Text routines
bool EstaVazio(const QString &texto);
QString AlinhaTexto(QString texto, int tamanho, const QString &preenchimento,
                    const QString &alinhamento);
// Blanks in front up to the width, then cut to the width; "" for a width of 0 or less.
QString AjustaTamanho(const QString &texto, int tamanho);
QString RemoveCaracteres(const QString &texto, const QString &caractere);
QString RemoveAcentos(const QString &texto, bool removerEspeciais);
QString TextoApos(const QString &texto, QChar caractere);
QString TextoAposPonto(const QString &texto);
// Digits of a text only (CPF, CNPJ, phones).
QString SomenteDigitos(const QString &texto);
// A CPF or CNPJ as stored: the typed text without its '.', '-' and '/'.
QString RemovePontuacaoDocumento(QString texto);
// A value for an SQL text: single quotes, inner quotes doubled.
QString QuotedStr(const QString &texto);

// Date routines
QString FormataDataSQL(const QDate &data);
// dd/mm/yyyy (also d/m/yyyy) to a date; invalid when it is none.
QDate TextoParaData(const QString &texto);
QString DataParaSQL(const QString &texto);
bool ValidaData(const QString &texto);
QString DiferencaDatas(const QDate &inicio, const QDate &fim);
QString DiaSemana(int dia);
QString NomeMes(int mes);
QString DataExtenso(const QDate &data);
QString FormataData(const QDate &data); // dd/mm/yyyy

// Numbers in the pt_BR masks of the system ('#,##0.00', '"KG" #,##0.000', '0.00' ...),
// rounded half away from zero on the decimal value the old program printed. A section of
// "#" only prints nothing for zero; NaN and infinity print "NAN", "INF" and "-INF".
QString FormatFloat(const QString &mascara, double valor);
QString FormataValor(double valor); // '#,##0.00'
// Reads "1.234,56", "1234,56" or "1234.56"; *ok false when it is no number.
double TextoParaNumero(const QString &texto, bool *ok = nullptr);
// Rounds half away from zero to `casas` decimals, as the old program did. NaN and infinity
// raise std::domain_error here and in the two roundings below.
double Arredonda(double valor, int casas);
// Rounds to `casas` decimals by ABNT NBR 5891: an exact half goes to the even digit
// (2,345 -> 2,34; 2,355 -> 2,36; 2,3451 -> 2,35; -2,345 -> -2,34), tolerance 0.00001.
double ArredondaABNT(double valor, int casas);
// Rounds to a multiple of 10^potencia, an exact half to the even multiple:
// ArredondaMultiplo10(345.67, 2) = 300, 350 -> 400, 250 -> 200, 149.99 -> 100.
double ArredondaMultiplo10(double valor, int potencia);

// Lists of codes kept in a parameter text (CONTA_CLIENTE_EXCLUIDA, CONTA_REMESSSA_OURO):
// entries separated by commas; blanks around them and empty entries are ignored; a code
// may stand in single quotes ("'5','7'", as older rows hold it); null or empty is no code.
// A reader never drops a bad entry (a dropped code silently changes balances): it throws
// std::runtime_error naming the parameter and the entry. Readers bind the codes:
//
//     const QString nome = "CONTA_REMESSSA_OURO";
//     const QList<int> contas = ListaCodigos(DM->qrParametros.asString(nome), nome);
//     const CondicaoSql c = CondicaoListaCodigos("p.CODPESSOA", contas, "remessa", true);
//     sql += " and " + c.texto;             // "p.CODPESSOA not in (:remessa0, :remessa1)"
//     parametros += c.parametros;           // {":remessa0", 5}, {":remessa1", 7}
QList<int> ListaCodigos(const QString &texto, const QString &nomeParametro);
// For the form that edits such a list, before saving: false when an entry is not a code,
// with that entry (as typed, trimmed) in *entradaInvalida.
bool ListaCodigosValida(const QString &texto, QString *entradaInvalida = nullptr);
// The text of a bad list's error: names the parameter and the entry.
QString MensagemListaCodigosInvalida(const QString &nomeParametro, const QString &entrada);
// "campo in (:prefixo0, :prefixo1, ...)" (or "not in") with one bound code per entry. An
// empty list gives "1 = 0" for in and "1 = 1" for not in, so the text always fits after
// an "and".
CondicaoSql CondicaoListaCodigos(const QString &campo, const QList<int> &codigos,
                                 const QString &prefixo, bool negar = false);

// INI routines on a file of the program folder; each call opens, reads or writes, closes.
QString PastaExecutavel();
void DefinirPastaExecutavel(const QString &pasta); // tests
void GravaIniTexto(const QString &secao, const QString &arquivo, const QString &chave,
                   const QString &texto);
void GravaIniData(const QString &secao, const QString &arquivo, const QString &chave,
                  const QDate &data);
void GravaIniInteiro(const QString &secao, const QString &arquivo, const QString &chave,
                     int valor);
void GravaIniReal(const QString &secao, const QString &arquivo, const QString &chave,
                  double valor);
QString LeIniTexto(const QString &secao, const QString &arquivo, const QString &chave,
                   const QString &padrao);
QDate LeIniData(const QString &secao, const QString &arquivo, const QString &chave);
int LeIniInteiro(const QString &secao, const QString &arquivo, const QString &chave);
double LeIniReal(const QString &secao, const QString &arquivo, const QString &chave);

// System routines
QString NomeComputador();
// Whether the database host answers: a TCP connection to its port within the time-out.
// The embedded engine (no host) counts as reachable.
bool PingServidor(const QString &host, int porta = 3050, int tempoLimiteMs = 5000);
// pt_BR numbers and dates for the whole process.
void FixarLocalidade();
