#pragma once

#include "postings/ucamposrecibo.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

// The receipt layout language ("*.LAY"): plain logic, no widgets, no database, no printer.
//
//     VIAS2                          directive: two copies of the whole receipt
//     COLUNAS48                      directive: width used by FLINEAUTO (default 45)
//     CD[FNE1][FLFN][FNN0]           printable line: code CD, CG, LP or RD, then text
//     LPCliente: [ANCL]              [code] is a field (postings/ucamposrecibo.h)
//     RDTotal [ANTP,12]              [code,width] or [code   ] (blanks) sets a width
//     LP<FALINHAD([ANCL],10,*)>      commands FCOPY, FALINHAE/D/C, FLINEAUTO, FSEIMP
//     RD<FSEIMP([ANOQ],"2","FUNDIDO","AVULSO")>
//
// Lines with any other first two characters print nothing. The scanner's tables are data
// (TransicoesScanner, AcoesScanner) and follow the language's definition one to one.

// A fault of a layout (a bare "COLUNAS", a width that is not a number), naming the file
// and the line.
class ErroLayout : public std::runtime_error
{
public:
    explicit ErroLayout(const QString &mensagem);
    QString mensagem() const { return QString::fromUtf8(what()); }
};

// Line code of a line's first two characters, any letter case: "CD" 1, "CG" 2, "LP" 3,
// "RD" 4, anything else 0.
int TipoAlinhamento(const QString &texto);

// Command named at the start of the text after a "<", any letter case: FCOPY 1, FSEIMP 2,
// FALINHAE 3, FALINHAD 4, FALINHAC 5, FLINEAUTO 6, none 0.
int TipoComandoLinha(QStringView texto);

// Value of one bracket expression, "[" to "]" inclusive, with its width applied. A value
// other than the font and cut codes comes through EscPosEncoder::literal, so the printer
// prints the tags and control characters it may hold as text. Throws ErroLayout (without
// file and line) when the width is not a number.
QString AvaliaExpressao(const DadosRecibo &dados, const QString &expressao);

// The receipt text of a layout for a record: directives first, then each printable line
// of each copy, without its two code letters, one line each (FLINEAUTO's pieces are
// joined by CR LF inside their line). Throws ErroLayout naming `arquivo` and the line,
// also for a receipt of more than 5000 lines or 500000 characters.
QStringList ExpandeLayout(const QString &layout, DadosRecibo dados,
                          const QString &arquivo = QString());

// A layout file's text: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252; a
// byte-order mark and carriage returns dropped. `utf8` and `crlf` tell how it was stored,
// so an editor writes it back the same way. Throws std::runtime_error when unreadable.
QString LeArquivoLayout(const QString &caminho, bool *utf8 = nullptr, bool *crlf = nullptr);

// The scanner's tables. A transition fires for the first row whose state and character
// match; `caracteres` lists the characters of the row (one of them matches).
struct TransicaoScanner {
    int estado;
    const char *caracteres;
    int novoEstado;
    bool limpaExpressao;
    bool limpaValor;
    bool zeraArgumento;
};

enum class AcaoScanner {
    Imprime,         // to the line output
    Expressao,       // to the expression buffer
    FechaNaLinha,    // expression done: its value to the line output, state 0
    FechaNoValor,    // expression done: its value to the value buffer, state 6
    FechaNoValorSe,  // expression done: its value to the value buffer, state 11
    TextoNoValor,    // to the value buffer, except "(" and the double quote
    Argumento,       // raw argument characters; "," moves to the next argument
    GuardaArgumento, // the value buffer becomes the current argument, state 10 or 11
    Operador,        // FSEIMP's operator, state 17
    Executa,         // runs the innermost command
    Descarta,
};

struct AcaoEstado {
    int estado;
    AcaoScanner acao;
};

extern const TransicaoScanner TransicoesScanner[27];
extern const AcaoEstado AcoesScanner[18];
