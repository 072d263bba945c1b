/*
 * Tests the receipt layout interpreter by expanding layout text against sample records and
 * checking the lines it returns, the errors it raises and the bytes a receipt printer would get.
 * The helpers in the anonymous namespace build one record per receipt type, swap a single column
 * for a chosen value, and run expanded lines through the ESC/POS encoder. Table-driven slots pair
 * a `_data` method that adds rows with a runner that fetches them and calls `ExpandeLayout`,
 * `Referente`, `EnderecoCompleto`, `ValorExtenso` or `LeArquivoLayout`. Other slots read the
 * layout files under `TEST_SOURCE_DIR`, and one edits them at random to check that expansion
 * always ends in a result or an `ErroLayout`.
 */
#include "platform/escpos/escposencoder.h"
#include "postings/ucamposrecibo.h"
#include "postings/ulayoutrecibo.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Fills only the header fields shared by every receipt type, with a fixed moment so printed dates
// and times are the same on every run.
DadosRecibo base(TipoRecibo tipo)
{
    DadosRecibo d;
    d.tipo = tipo;
    d.fantasia = QStringLiteral("Ouro Fino");
    d.razao = QStringLiteral("Ouro Fino Metais Ltda");
    d.cnpj = QStringLiteral("12.345.678/0001-90");
    d.usuario = QStringLiteral("MARIA");
    d.agora = QDateTime(QDate(2026, 3, 10), QTime(14, 30, 0));
    return d;
}

// An analysis record whose FUNDIDO value and date can be changed, so FSEIMP rows can pick either
// branch. Numbers go in as doubles and texts as strings, which decides how widths align them.
DadosRecibo analise(const QString &fundido = QStringLiteral("2"),
                    const QDate &data = QDate(2026, 3, 10))
{
    DadosRecibo d = base(TipoRecibo::Analise);
    LinhaRecibo &l = d.linha;
    l.adiciona(QStringLiteral("IDANALIZE"), QStringLiteral("15"));
    l.adiciona(QStringLiteral("DATA"), data);
    l.adiciona(QStringLiteral("HORARIO"), QTime(9, 5, 3));
    l.adiciona(QStringLiteral("PESOREAL"), 10.5);
    l.adiciona(QStringLiteral("PESOSECO"), 11.0);
    l.adiciona(QStringLiteral("PESOMOLHADO"), 0.6);
    l.adiciona(QStringLiteral("PRECOGRAMA"), 300.25);
    l.adiciona(QStringLiteral("TOTALPAGO"), 3152.63);
    l.adiciona(QStringLiteral("PRECOMIL"), 350.0);
    l.adiciona(QStringLiteral("CLIENTE"), QStringLiteral("ANA"));
    l.adiciona(QStringLiteral("GARIMPO"), QStringLiteral("Serra"));
    l.adiciona(QStringLiteral("FUNDIDO"), fundido);
    l.adiciona(QStringLiteral("TEOR"), 85.78);
    l.adiciona(QStringLiteral("PRECOFINO"), 350.1);
    l.adiciona(QStringLiteral("USUARIO"), QStringLiteral("JOAO"));
    return d;
}

// A payment order record. AGENCIA and DOCUMENTO are empty and BAIRRO holds only blanks, so the
// rows that read them check how REFERENTE and the full address skip empty parts.
DadosRecibo ordem()
{
    DadosRecibo d = base(TipoRecibo::OrdemPagamento);
    LinhaRecibo &l = d.linha;
    l.adiciona(QStringLiteral("CODOPS"), QStringLiteral("7"));
    l.adiciona(QStringLiteral("VALOR"), 1500.0);
    l.adiciona(QStringLiteral("TAXA"), 0.0);
    l.adiciona(QStringLiteral("REMETENTE"), QStringLiteral("ANA"));
    l.adiciona(QStringLiteral("FAVORECIDO"), QStringLiteral("JOSE"));
    l.adiciona(QStringLiteral("BANCO"), QStringLiteral("001"));
    l.adiciona(QStringLiteral("AGENCIA"), QString());
    l.adiciona(QStringLiteral("CONTA"), QStringLiteral("123"));
    l.adiciona(QStringLiteral("DOCUMENTO"), QString());
    l.adiciona(QStringLiteral("TIPOPAGAMENTO"), 0);
    l.adiciona(QStringLiteral("EMISSAO"), QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    l.adiciona(QStringLiteral("ENDERECO"), QStringLiteral("Rua A"));
    l.adiciona(QStringLiteral("BAIRRO"), QStringLiteral("  "));
    l.adiciona(QStringLiteral("CIDADE"), QStringLiteral("Belém"));
    return d;
}

// A posting record whose DATA is earlier than the header's moment, so the date-in-words codes show
// which of the two each one reads.
DadosRecibo conta()
{
    DadosRecibo d = base(TipoRecibo::Conta);
    d.linha.adiciona(QStringLiteral("IDCONTA"), QStringLiteral("900"));
    d.linha.adiciona(QStringLiteral("DATA"), QDate(2026, 3, 2));
    d.linha.adiciona(QStringLiteral("VALOR"), 1500.0);
    d.linha.adiciona(QStringLiteral("HISTORICO"), QStringLiteral("Depósito"));
    return d;
}

// A liquidation record with VALOR as its only column. The rows show that codes which read columns
// print nothing for this type.
DadosRecibo liquidacao()
{
    DadosRecibo d = base(TipoRecibo::Liquidacao);
    d.linha.adiciona(QStringLiteral("VALOR"), 1500.0);
    return d;
}

// Maps a row's record name to a record. Any name not listed falls back to the plain analysis.
DadosRecibo registroDe(const QString &nome)
{
    if (nome == QLatin1String("avulso"))
        return analise(QStringLiteral("1"));
    if (nome == QLatin1String("antiga"))
        return analise(QStringLiteral("2"), QDate(2025, 12, 31));
    if (nome == QLatin1String("ordem"))
        return ordem();
    if (nome == QLatin1String("conta"))
        return conta();
    if (nome == QLatin1String("liquidacao"))
        return liquidacao();
    if (nome == QLatin1String("bilionaria")) {
        // A total of 21 characters: "99.831.801.570.612,34".
        DadosRecibo d = analise();
        LinhaRecibo linha;
        // Copies each column with its name and type and swaps only TOTALPAGO, so the rows keep
        // every other analysis field.
        for (const ColunaRecibo &c : d.linha.colunas())
            linha.adiciona(c.nome,
                           c.nome == QLatin1String("TOTALPAGO") ? QVariant(99831801570612.34)
                                                               : c.valor,
                           c.tipo);
        d.linha = linha;
        return d;
    }
    return analise();
}

// The record with one column (or the company's trade name) holding another value.
DadosRecibo comValor(DadosRecibo d, const QString &coluna, const QString &valor)
{
    // FANTASIA is a header field, not a column, so it is set directly.
    if (coluna == QLatin1String("FANTASIA")) {
        d.fantasia = valor;
        return d;
    }
    // The new column goes first. Any old column of the same name, in any letter case, is dropped,
    // so the record never holds two values for one name.
    LinhaRecibo linha;
    linha.adiciona(coluna, valor);
    for (const ColunaRecibo &c : d.linha.colunas())
        if (c.nome.compare(coluna, Qt::CaseInsensitive) != 0)
            linha.adiciona(c.nome, c.valor, c.tipo);
    d.linha = linha;
    return d;
}

// The bytes a receipt printer gets for a receipt, after the start of the job.
QByteArray bytesImpressos(const QStringList &recibo)
{
    // Default settings match what the byte rows expect. Dropping the job's starting bytes lets
    // each expected value begin with the receipt's own text.
    const EscPosEncoder encoder{EscPosSettings()};
    return encoder.job(recibo.join(QLatin1Char('\n'))).join().mid(encoder.jobStart().size());
}

LeitorColuna leitor(const QVariantMap &colunas)
{
    // Lookup upper-cases the requested name, so a map keyed in upper case answers any spelling.
    return [colunas](const QString &nome) { return colunas.value(nome.toUpper()); };
}

} // namespace

class TestUlayoutrecibo : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a layout, a record name and the exact lines expected. The first two
    // characters of a line pick how it prints, and bracketed codes and `<F...>` commands expand
    // inside it.
    void expande_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QStringList>("recibo");

        // TOTALPAGO is 8 characters as "3.152,63". Right-aligned in 12 it gets 4 blanks, which
        // join the one after TOTAL to make the 5 shown.
        const QString total = QStringLiteral("TOTAL     3.152,63");
        QTest::newRow("two copies of the total, right-aligned in 12")
            << "VIAS2\nCDTOTAL [ANTP,12]"
            << "analise" << QStringList{total, total};
        QTest::newRow("the last VIAS wins") << "VIAS3\nCDx\nVIAS1"
                                            << "analise" << QStringList{"x"};
        QTest::newRow("lower-case vias is no directive") << "vias2\nCDx"
                                                         << "analise" << QStringList{"x"};
        // Only lines starting with cd, CG, LP or RD, in any letter case, give a line; "TOTAL" and
        // "C" start with no such code.
        QTest::newRow("line codes: cd prints, XX and a bare text do not")
            << "cdA\nXXB\nCGC\nLPD\nRDE\nTOTAL\nC"
            << "analise" << QStringList{"A", "C", "D", "E"};
        // Both ANVI and IMVA give the copy number, 1 on the first copy and 2 on the second.
        QTest::newRow("copy number") << "VIAS2\nLPVia [ANVI] de 2 [IMVA]"
                                     << "analise" << QStringList{"Via 1 de 2 1", "Via 2 de 2 2"};
        QTest::newRow("general codes")
            << "CD[FNN1][FLFN][FNN0] [FLRZ] [FLCG]\nLP[IMDT] [IMHR] [IMOP]\nLP[FNE1][FNC1][FCORTE]"
            << "analise"
            << QStringList{"<n>Ouro Fino</fn> Ouro Fino Metais Ltda 12.345.678/0001-90",
                           "10/03/2026 14:30:00 MARIA", "<n><e><c><n></corte_total>"};
        QTest::newRow("analysis columns by prefix and by name")
            << "LP[ANID] [ANDT] [ANHR] [ANCL] [ANGP] [ANOP]\nLP[ANPR] [PESOSECO] [ANPMx] "
               "[PRECOGRAMA] [ANTP] [TEOR]"
            << "analise"
            << QStringList{"15 10/03/2026 09:05:03 ANA Serra JOAO",
                           "10,50 11,00 0,60 300,25 3.152,63 85,78"};
        // 10,50 is right-aligned in 8 as three blanks and the figure, and the text ID "15" is
        // padded on the right to 5. Eight blanks inside the brackets give an eight-wide field,
        // width 2 cuts the text, and a negative width gives nothing.
        QTest::newRow("widths: numbers right, texts left, blanks count")
            << "LP|[ANPR,8]|[ANID,5]|[ANCL        ]|[ANCL,2]|[ANPR,-1]|"
            << "analise" << QStringList{"|   10,50|15   |ANA     |AN||"};
        QTest::newRow("FALINHAD with the filler") << "LP<FALINHAD([ANCL],10,*)>"
                                                  << "analise" << QStringList{"*******ANA"};
        // FCOPY counts from 1, so start 2 with length 3 takes "BCD" from "ABCDEF".
        QTest::newRow("FALINHAE, FALINHAC, FCOPY")
            << "LP<FALINHAE([ANCL],6,.)>|<FALINHAC(\"AB\",7,-)>|<FCOPY(\"ABCDEF\",2,3)>"
            << "analise" << QStringList{"ANA...|--AB--|BCD"};
        // A blank after the last comma is the filler itself. Non-numeric start and length read as
        // 1, so FCOPY gives the first character.
        QTest::newRow("a filler of one blank, numbers that are none read 1")
            << "LP<FALINHAD([ANCL],5, )>|<FCOPY(\"ABC\",x,y)>"
            << "analise" << QStringList{"  ANA|A"};
        // The inner FCOPY runs first and gives "AN", which FALINHAD then right-aligns in 6 with
        // dots.
        QTest::newRow("nested command") << "LP<FALINHAD(<FCOPY([ANCL],1,2)>,6,.)>"
                                        << "analise" << QStringList{"....AN"};
        // Only the quoted "A" and the field value "15" are kept, giving "A15", which is then
        // padded to 5.
        QTest::newRow("only quoted text and fields make a command's text")
            << "LP<FALINHAE(x\"A\"y[ANID]z,5,_)>"
            << "analise" << QStringList{"A15__"};
        // [ANOQ] is matched against "2". The default test is equality, so the melted record takes
        // the first branch and the loose record takes the second.
        QTest::newRow("FSEIMP on a melted analysis")
            << "RD<FSEIMP([ANOQ],\"2\",\"FUNDIDO\",\"AVULSO\")>"
            << "analise" << QStringList{"FUNDIDO"};
        QTest::newRow("FSEIMP on loose gold") << "RD<FSEIMP([ANOQ],\"2\",\"FUNDIDO\",\"AVULSO\")>"
                                              << "avulso" << QStringList{"AVULSO"};
        QTest::newRow("FSEIMP = counts letter case") << "LP<FSEIMP(\"a\",\"A\",\"sim\",\"nao\")>"
                                                     << "analise" << QStringList{"nao"};
        // An optional fifth argument `>` or `<` compares the two values as dates, so the same
        // layout prints different texts for the current and the older record.
        QTest::newRow("FSEIMP > on dates: later")
            << "LP<FSEIMP([ANDT],\"01/01/2026\",\"NOVO\",\"ANTIGO\",>)>"
            << "analise" << QStringList{"NOVO"};
        QTest::newRow("FSEIMP > on dates: earlier")
            << "LP<FSEIMP([ANDT],\"01/01/2026\",\"NOVO\",\"ANTIGO\",>)>"
            << "antiga" << QStringList{"ANTIGO"};
        QTest::newRow("FSEIMP < on dates")
            << "LP<FSEIMP([ANDT],\"01/01/2026\",\"ANTES\",\"DEPOIS\",<)>"
            << "antiga" << QStringList{"ANTES"};
        // The parentheses around the command print, but nothing is printed for a failed date
        // comparison.
        QTest::newRow("FSEIMP > on a text that is no date prints nothing")
            << "LP(<FSEIMP([ANCL],\"01/01/2026\",\"NOVO\",\"ANTIGO\",>)>)"
            << "analise" << QStringList{"()"};
        // FALINHAD("x",2,0) pads with the character 0 on the left, giving "0x".
        QTest::newRow("two commands and text around them")
            << "LP(<FSEIMP(\"1\",\"1\",\"a\",\"b\")>-<FALINHAD(\"x\",2,0)>)"
            << "analise" << QStringList{"(a-0x)"};
        QTest::newRow("<F that names no command prints as text")
            << "LPa<Fxyz>b<fcopy>"
            << "analise" << QStringList{"a<Fxyz>b<fcopy>"};
        // Once an unknown `<F` name is met inside a command, the rest of the line, closing quote
        // and brackets included, prints as text.
        QTest::newRow("<F that names no command inside a command")
            << "LP<FCOPY(\"A<Fxyz\",1,1)>"
            << "analise" << QStringList{"<Fxyz\",1,1)>"};
        // The unclosed FCOPY leaves its result behind. On the next line, an FLINEAUTO with no
        // argument prints that kept "ABC".
        QTest::newRow("a command left open prints nothing, its value lives on")
            << "LPa<FCOPY(\"ABC\"\nLP<FLINEAUTO>"
            << "analise" << QStringList{"a", "ABC"};
        QTest::newRow("a code alone, no field") << "LP[]"
                                                << "analise" << QStringList{""};
        // 1.500,00 has 8 characters, so width 12 puts 4 blanks before it. Codes that name a column
        // read it in any letter case.
        QTest::newRow("analysis codes are empty on an order")
            << "LP[ANPR]|[VALOR,12]|[valor]|[CODOPS]"
            << "ordem" << QStringList{"|    1.500,00|1.500,00|7"};
        // The expanded REFERENTE is upper-cased, while Referente() itself keeps mixed case. The
        // empty agency and the zero fee leave no part in the text.
        QTest::newRow("REFERENTE of a deposit")
            << "LP[REFERENTE]"
            << "ordem" << QStringList{"OP:  REM. ANA / FAV. JOSE BCO: 001 C/C: 123 VALOR 1.500,00"};
        // The blank-only BAIRRO is left out of the address, and the value 1500 is written as
        // upper-case words.
        QTest::newRow("order: address, words, dates")
            << "LP[ENDERECOCOMPLETO]\nLP[VLR_EXTENSO]\nLP[DATAEMISSAO_EXTENSO]\nLP[EMISSAO]"
            << "ordem"
            << QStringList{"Rua A, Belém", "MIL E QUINHENTOS REAIS",
                           "SEGUNDA-FEIRA, 09 DE MARÇO DE 2026", "09/03/2026 10:00:00"};
        // DATAEMISSAO_EXTENSO reads the posting's DATA column, and DATA_EXTENSO reads the header's
        // moment. A posting has no address, so that part is empty.
        QTest::newRow("posting: its date in words, no address")
            << "LP[DATAEMISSAO_EXTENSO]|[ENDERECOCOMPLETO]|[DATA_EXTENSO]|[HISTORICO]"
            << "conta"
            << QStringList{"SEGUNDA-FEIRA, 02 DE MARÇO DE 2026||TERÇA-FEIRA, 10 DE MARÇO DE "
                           "2026|Depósito"};
        QTest::newRow("liquidation: no columns, no words of the value")
            << "LP[VALOR]|[VLR_EXTENSO]|[FLFN]"
            << "liquidacao" << QStringList{"||Ouro Fino"};
        // Pieces after the first begin with a blank and are joined by CR LF inside one returned
        // line.
        QTest::newRow("COLUNAS10 sets the wrap width")
            << "COLUNAS10\nLPab<FLINEAUTO(\"0123456789ABCDEFGHIJ\")>"
            << "analise" << QStringList{"ab012345678\r\n 9ABCDEFGHI\r\n J"};
        QTest::newRow("COLUNAS with a blank is ignored")
            << "COLUNAS 10\nLP<FLINEAUTO(\"0123456789\")>"
            << "analise" << QStringList{"0123456789"};
        // The six characters before the command already pass the five-column width, so the
        // argument prints whole. COLUNAS0 on the last line sets a width but gives no line.
        QTest::newRow("FLINEAUTO that cannot advance prints the text unwrapped")
            << "COLUNAS5\nLPabcdef<FLINEAUTO(\"0123456789\")>\nCOLUNAS0"
            << "analise" << QStringList{"abcdef0123456789"};
        // The int minimum is used as the width of a field, FALINHAD and FALINHAC. Each gives an
        // empty piece, so only the bars remain.
        QTest::newRow("widths at the int minimum give no padding and take no memory")
            << "LP|[ANPR,-2147483648]|[ANCL,-2147483648]|<FALINHAD([ANCL],-2147483648,*)>|"
               "<FALINHAC([ANCL],-2147483647,*)>|"
            << "analise" << QStringList{"|||||"};
        // A figure wider than its width prints whole, taking the room it needs from the
        // blanks before it (one stays), so its right edge stays where the layout put it.
        const QString bilhoes = QStringLiteral("99.831.801.570.612,34");
        QTest::newRow("a figure past its width prints whole")
            << "RDTOTAL R$[ANTP,16]|"
            << "bilionaria" << QStringList{"TOTAL R$" + bilhoes + "|"};
        // A width of 16 needs 5 more columns for the 21-character figure. It takes them from the 8
        // blanks before it, leaving 3, on both lines.
        QTest::newRow("a figure past its width takes the blanks before it")
            << "RDTOTAL        [ANTP,16]|\nRDTOTAL        [ANTP,16]|"
            << "bilionaria" << QStringList{"TOTAL   " + bilhoes + "|", "TOTAL   " + bilhoes + "|"};
        // Only 2 blanks stand before a width of 18 that needs 3 more columns. The one blank that
        // must stay is kept and the line grows to the right.
        QTest::newRow("one blank stays before a figure past its width")
            << "RDTOTAL  [ANTP,18]|"
            << "bilionaria" << QStringList{"TOTAL " + bilhoes + "|"};
        QTest::newRow("a figure past its width inside a command")
            << "LPT:<FSEIMP(\"a\",\"a\",[ANTP,16],\"\")>|"
            << "bilionaria" << QStringList{"T:" + bilhoes + "|"};
        // Width 23 leaves 2 blanks before the 21-character figure.
        QTest::newRow("a figure that fits is padded as before")
            << "RDTOTAL[ANTP,23]|"
            << "bilionaria" << QStringList{"TOTAL  " + bilhoes + "|"};
        QTest::newRow("FLINEAUTO with no room left prints unwrapped")
            << "COLUNAS5\nLPabcdef<FLINEAUTO(\"0123456789\")>"
            << "analise" << QStringList{"abcdef0123456789"};
    }
    // Expands each row's layout with "T.LAY" as the file name and compares every returned line.
    void expande()
    {
        QFETCH(QString, layout);
        QFETCH(QString, registro);
        QFETCH(QStringList, recibo);
        QCOMPARE(ExpandeLayout(layout, registroDe(registro), QStringLiteral("T.LAY")), recibo);
    }

    // Each row's message part must occur in the thrown message. Rows that give the full text also
    // check the path and the 1-based layout line.
    void erros_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("bare COLUNAS")
            << "CDx\nCOLUNAS"
            << "Erro no layout /x/T.LAY, linha 2: COLUNAS sem o número de colunas";
        // An eleven-digit column count is refused as too large rather than being cut to fit an
        // int.
        QTest::newRow("COLUNAS too large") << "COLUNAS99999999999"
                                           << "Erro no layout /x/T.LAY, linha 1: número de colunas";
        QTest::newRow("width that is no number")
            << "CDa\n\nLPb[ANCL,x]"
            << "Erro no layout /x/T.LAY, linha 3: largura \"x\" não é um número";
        QTest::newRow("empty width") << "LP[ANCL,]"
                                     << "linha 1: largura \"\" não é um número";
        QTest::newRow("width inside a command") << "LP<FALINHAD([ANCL,1x],10,*)>"
                                                << "linha 1: largura \"1x\"";
        QTest::newRow("absurd width") << "LP[ANCL,100000]"
                                      << "linha 1: largura 100000 acima";
        QTest::newRow("absurd alignment width") << "LP<FALINHAD([ANCL],999999999,*)>"
                                                << "linha 1: largura 999999999 acima";
        // Each FLINEAUTO on one column makes four characters of one: 170 bytes of layout
        // once sent 84 MB to the printer.
        QTest::newRow("nested FLINEAUTO on one column")
            << "COLUNAS1\nLP" + QString("<FLINEAUTO(").repeated(14) + "[ANCL][ANGP]" +
                   QString(")>").repeated(14)
            << "linha 2: recibo recusado: mais de 5000 linhas";
        QTest::newRow("five copies of a thousand lines")
            << "VIAS5\n" + QString("CDx\n").repeated(1001)
            << "linha 998: recibo recusado: mais de 5000 linhas";
        // 130 fields of width 4000 make 520000 characters on one line, above 500000.
        QTest::newRow("wide fields on one line")
            << "LP" + QString("[ANCL,4000]").repeated(130)
            << "linha 1: recibo recusado: mais de 500000 caracteres";
        QTest::newRow("wide fields on two lines")
            << "XX\nLP" + QString("[ANCL,4000]").repeated(65) + "\nLP" +
                   QString("[ANCL,4000]").repeated(65)
            << "linha 3: recibo recusado: mais de 500000 caracteres";
    }
    // Every row expands against the analysis record with a path, so the path can appear in the
    // message. Returning without a throw fails the row.
    void erros()
    {
        QFETCH(QString, layout);
        QFETCH(QString, mensagem);
        try {
            ExpandeLayout(layout, analise(), QStringLiteral("/x/T.LAY"));
            QFAIL("no error");
        } catch (const ErroLayout &e) {
            QVERIFY2(e.mensagem().contains(mensagem), qPrintable(e.mensagem()));
        }
    }

    // A value prints as the text it holds: tags and control bytes of a client's name, a
    // history, an address or the company's name drive no printer; the layout's own tags
    // still do. The bytes are what the receipt printer gets.
    void valoresImprimemComoTexto_data()
    {
        // The column to overwrite, the value put in it and the encoder bytes expected after the
        // start of the job.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a cut in a name, the layout's own cut after it")
            << "LPCliente: [ANCL]\nLP[FCORTE]"
            << "analise"
            << "CLIENTE"
            << "ANA</corte_total>B" << QByteArrayLiteral("Cliente: ANA</corte_total>B\n\x1dV\0\n");
        QTest::newRow("a bar code in a name, under a width")
            << "LP[ANCL,20]|"
            << "analise"
            << "CLIENTE"
            << "<ean13>1</ean13>" << QByteArrayLiteral("<ean13>1</ean13>    |\n");
        // Each control character in the value, the CR LF pair included, becomes one blank. The
        // layout's own bold codes around it still give their bytes.
        QTest::newRow("control bytes in a name, inside the layout's bold")
            << "LP[FNN1][ANCL][FNN0]"
            << "analise"
            << "CLIENTE"
            << "A\x1b"
               "d\x05"
               "B\r\nC"
            << QByteArrayLiteral("\x1b"
                                 "E\x01"
                                 "A d B  C\x1b!\0\x1d!\0\n");
        // The value's tags count as plain characters for the 20-wide alignment and for the wrap,
        // so a wrap can split "</corte_total>" across two lines.
        QTest::newRow("tags in a name aligned and wrapped")
            << "COLUNAS10\nLP<FALINHAD([ANCL],20,*)>\nLP<FLINEAUTO([ANCL])>"
            << "analise"
            << "CLIENTE"
            << "<n>AB</corte_total>"
            << QByteArrayLiteral("*<n>AB</corte_total>\n<n>AB</cort\n e_total>\n");
        // The test matches the value "<n>" against the quoted "<n>", so the layout's own branch
        // "<n>SIM" is chosen, and its tag turns bold on.
        QTest::newRow("FSEIMP compares the text a value holds")
            << "LP<FSEIMP([ANCL],\"<n>\",\"<n>SIM\",[ANCL])>"
            << "analise"
            << "CLIENTE"
            << "<n>"
            << QByteArrayLiteral("\x1b"
                                 "E\x01SIM\n");
        // When the else branch is the value itself, its "<n>" prints as text.
        QTest::newRow("FSEIMP's choice of a value") << "LP<FSEIMP([ANCL],\"X\",\"SIM\",[ANCL])>"
                                                    << "analise"
                                                    << "CLIENTE"
                                                    << "<n>" << QByteArrayLiteral("<n>\n");
        // The payee is upper-cased in REFERENTE along with the rest and still reaches the printer
        // as letters.
        QTest::newRow("an order's payee in REFERENTE")
            << "LP[REFERENTE]"
            << "ordem"
            << "FAVORECIDO"
            << "<ean13>1</ean13>"
            << QByteArrayLiteral("OP:  REM. ANA / FAV. <EAN13>1</EAN13> BCO: 001 C/C: 123 "
                                 "VALOR 1.500,00\n");
        QTest::newRow("an order's address")
            << "LP[ENDERECOCOMPLETO]"
            << "ordem"
            << "ENDERECO"
            << "Rua\x1b@A" << QByteArrayLiteral("Rua @A, Bel\x82m\n");
        QTest::newRow("a posting's history")
            << "LPHist: <FLINEAUTO([HISTORICO])>"
            << "conta"
            << "HISTORICO"
            << "x</CORTE_PARCIAL>" << QByteArrayLiteral("Hist: x</CORTE_PARCIAL>\n");
        // Tags the value closes or adds print as text, and the layout's own centring, size and
        // bold codes stay in force around it.
        QTest::newRow("the company's name")
            << "CD<ce>[FNE1][FLFN][FNN0]</ce>"
            << "conta"
            << "FANTASIA"
            << "Ouro</ce></corte_total>"
            << QByteArrayLiteral("\x1b"
                                 "a\x01\x1b"
                                 "E\x01\x1d!\x10Ouro</ce></corte_total>"
                                 "\x1b!\0\x1d!\0\n\x1b"
                                 "a\0");
    }
    // Swaps the row's column in the chosen record, expands with no file name, and compares the
    // printer bytes in hex.
    void valoresImprimemComoTexto()
    {
        QFETCH(QString, layout);
        QFETCH(QString, registro);
        QFETCH(QString, coluna);
        QFETCH(QString, valor);
        QFETCH(QByteArray, bytes);
        const QStringList recibo =
            ExpandeLayout(layout, comValor(registroDe(registro), coluna, valor));
        QCOMPARE(bytesImpressos(recibo).toHex(' '), bytes.toHex(' '));
    }

    // A value never completes nor starts a printer tag, whatever the layout writes around
    // it: for every layout and value the printer gets the bytes of the text as it reads,
    // the same whether tags are translated, ignored or printed as text.
    void valorNaoFormaEtiqueta_data()
    {
        // Every layout is crossed with every value, so each one puts a value against a `<`, `>`,
        // tag fragment or command output.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("valor");
        const QStringList layouts = {
            "LPCliente <[ANCL]>",
            "LP<[ANCL]>",
            "LP</[ANCL]>",
            "LP<[ANCL]",
            "LP[ANCL]>",
            "LP<c[ANCL]>",
            "LP<[ANCL]e>",
            "LP</corte_parc[ANCL]al>",
            "LP<[ANCL,1]>",
            "LP<[ANCL][ANGP]>",
            "LP<<FCOPY([ANCL],1,40)>>",
            "LP<<FALINHAE([ANCL],20, )>>",
            "LP<<FSEIMP([ANCL],\"?\",\"x\",[ANCL])>>",
            "LP<<FSEIMP([ANCL],\"?\",\"x\",\"<\"[ANCL])>",
            "LP<<FLINEAUTO([ANCL])>>",
            "COLUNAS3\nLP<<FLINEAUTO([ANCL])>>",
        };
        const QStringList valores = {
            "N", "n", "/corte_total", "/CORTE_PARCIAL", "e", "ce", "/fn", "c", "/logo", "i",
            QString(QChar(0x130)), "ean13>7891234567895</ean13", "qrcode>x</qrcode",
            QString(QChar(0xE13C)) + "n" + QChar(0xE13E), "<n", "n>",
        };
        // Row names join layout and value so a failing combination names itself.
        for (const QString &layout : layouts)
            for (const QString &valor : valores)
                QTest::addRow("%s | %s", qPrintable(layout), qPrintable(valor)) << layout << valor;
    }
    void valorNaoFormaEtiqueta()
    {
        QFETCH(QString, layout);
        QFETCH(QString, valor);
        // CLIENTE and GARIMPO get the same value, so a layout using both fields puts it twice in a
        // row.
        DadosRecibo dados = comValor(analise(), QStringLiteral("CLIENTE"), valor);
        dados = comValor(dados, QStringLiteral("GARIMPO"), valor);
        const QString recibo = ExpandeLayout(layout, dados).join(QLatin1Char('\n'));
        // A new encoder is built for each call, with tag translation and tag ignoring switched as
        // asked, and the whole job's bytes are returned.
        const auto bytes = [&](bool traduz, bool ignora) {
            EscPosSettings s;
            s.translateTags = traduz;
            s.ignoreTags = ignora;
            return EscPosEncoder(s).job(recibo).join();
        };
        // With tags neither translated nor ignored, everything prints as written. Equal bytes
        // under both other settings prove no value made a tag.
        const QByteArray comoTexto = bytes(false, false);
        QCOMPARE(bytes(true, false).toHex(' '), comoTexto.toHex(' '));
        QCOMPARE(bytes(true, true).toHex(' '), comoTexto.toHex(' '));
    }

    // The two seen: a client named "N" between the layout's "<" and ">" turned bold on, one
    // named "/corte_total" cut the paper. Both print as they read; the layout's own tags
    // beside them still work.
    void valorEntreSinaisDoLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QByteArray>("bytes");
        // The value alone between the layout's signs still prints as letters.
        QTest::newRow("bold") << "LPCliente <[ANCL]>" << "N"
                              << QByteArray("Cliente <N>\n");
        QTest::newRow("cut") << "LPCliente <[ANCL]>" << "/corte_total"
                             << QByteArray("Cliente </corte_total>\n");
        QTest::newRow("the layout's bold around it")
            << "LP<n>Cliente <[ANCL]></n>" << "N"
            << QByteArrayLiteral("\x1b"
                                 "E\x01"
                                 "Cliente <N>\x1b"
                                 "E\0\n");
        QTest::newRow("the layout's cut after it")
            << "LPCliente <[ANCL]>[FCORTE]" << "/corte_total"
            << QByteArrayLiteral("Cliente </corte_total>\n\x1dV\0");
    }
    // Swaps the client's name, expands, and compares the printer bytes after the start of the job.
    void valorEntreSinaisDoLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, valor);
        QFETCH(QByteArray, bytes);
        const QStringList recibo =
            ExpandeLayout(layout, comValor(analise(), QStringLiteral("CLIENTE"), valor));
        QCOMPARE(bytesImpressos(recibo).toHex(' '), bytes.toHex(' '));
    }

    // TipoAlinhamento reads the first two characters in any letter case and returns 0 for anything
    // shorter or unknown. TipoComandoLinha needs the full command name, and a bare "FALINHA" gives
    // 0.
    void codigos()
    {
        QCOMPARE(TipoAlinhamento(QStringLiteral("cd")), 1);
        QCOMPARE(TipoAlinhamento(QStringLiteral("CGx")), 2);
        QCOMPARE(TipoAlinhamento(QStringLiteral("Lp")), 3);
        QCOMPARE(TipoAlinhamento(QStringLiteral("RD")), 4);
        QCOMPARE(TipoAlinhamento(QStringLiteral("C")), 0);
        QCOMPARE(TipoComandoLinha(QStringLiteral("fcopy(")), 1);
        QCOMPARE(TipoComandoLinha(QStringLiteral("FSEIMP(")), 2);
        QCOMPARE(TipoComandoLinha(QStringLiteral("FALINHAE")), 3);
        QCOMPARE(TipoComandoLinha(QStringLiteral("FALINHAD")), 4);
        QCOMPARE(TipoComandoLinha(QStringLiteral("FALINHAC")), 5);
        QCOMPARE(TipoComandoLinha(QStringLiteral("FLINEAUTO")), 6);
        QCOMPARE(TipoComandoLinha(QStringLiteral("FALINHA")), 0);
    }

    // Referente reads each column through the leitor. Names, agency, fee, boleto document and the
    // by-hand note appear only when their values are not blank or zero.
    void referente_data()
    {
        QTest::addColumn<QVariantMap>("colunas");
        QTest::addColumn<QString>("texto");
        const QVariantMap deposito{
            {"TIPOPAGAMENTO", 0}, {"REMETENTE", "ANA"}, {"FAVORECIDO", "JOSE"},
            {"BANCO", "001"},     {"AGENCIA", "12"},    {"CONTA", "123"},
            {"VALOR", 1500.0},    {"TAXA", 2.5},        {"DOCUMENTO", "X"}};
        QTest::newRow("deposit with agency and fee")
            << deposito
            << "OP:  Rem. ANA / Fav. JOSE Bco: 001 Ag: 12 C/C: 123 Valor 1.500,00 + Taxa 2,50";
        // A sender of one blank counts as missing, as does a null payee. A zero fee drops the "+
        // Taxa" part.
        QVariantMap semNomes = deposito;
        semNomes["REMETENTE"] = " ";
        semNomes["FAVORECIDO"] = QString();
        semNomes["TAXA"] = 0.0;
        QTest::newRow("blank sender and payee")
            << semNomes << "OP:  Bco: 001 Ag: 12 C/C: 123 Valor 1.500,00";
        QVariantMap soFavorecido = semNomes;
        soFavorecido["FAVORECIDO"] = "JOSE";
        soFavorecido["TIPOPAGAMENTO"] = QVariant(); // null reads as a deposit
        QTest::newRow("payee alone")
            << soFavorecido << "OP: JOSE Bco: 001 Ag: 12 C/C: 123 Valor 1.500,00";
        QVariantMap boleto = deposito;
        boleto["TIPOPAGAMENTO"] = 1;
        boleto["DOCUMENTO"] = "34191.79001";
        // For a boleto, the Rem. and Fav. labels have no blank after the dot, and bank details
        // give way to the document.
        QTest::newRow("boleto")
            << boleto << "OP:  Rem.ANA / Fav.JOSE Boleto: 34191.79001 Valor 1.500,00 + Taxa 2,50";
        QVariantMap maos = deposito;
        maos["TIPOPAGAMENTO"] = 2;
        QTest::newRow("by hand") << maos
                                 << "OP:  Rem. ANA / Fav. JOSE Entregue em mãos ao Favorecido  "
                                    "Valor 1.500,00 + Taxa 2,50";
        // An empty document drops the by-hand note even when the payment type is by hand.
        maos["DOCUMENTO"] = "";
        QTest::newRow("by hand without document")
            << maos << "OP:  Rem. ANA / Fav. JOSE Valor 1.500,00 + Taxa 2,50";
        QVariantMap pix = deposito;
        pix["TIPOPAGAMENTO"] = 3;
        // Payment type 3 yields an empty text.
        QTest::newRow("pix") << pix << "";
    }
    void referente()
    {
        QFETCH(QVariantMap, colunas);
        QFETCH(QString, texto);
        QCOMPARE(Referente(leitor(colunas)), texto);
    }

    // The address joins its parts with ", ", and with only a city the result still begins with the
    // separator. The value is written in lower-case words down to the cents.
    void enderecoEValor()
    {
        QCOMPARE(EnderecoCompleto(
                     leitor({{"ENDERECO", "Rua A"}, {"BAIRRO", "Centro"}, {"CIDADE", "Belém"}})),
                 QStringLiteral("Rua A, Centro, Belém"));
        QCOMPARE(EnderecoCompleto(leitor({{"CIDADE", "Belém"}})), QStringLiteral(", Belém"));
        QCOMPARE(
            ValorExtenso(1234.56),
            QStringLiteral("mil duzentos e trinta e quatro reais e cinquenta e seis centavos"));
    }

    void leArquivo()
    {
        QTemporaryDir dir;
        const QString cp1252 = dir.filePath(QStringLiteral("cp1252.LAY"));
        QFile f(cp1252);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 0xe7 on its own is not valid UTF-8, so the reader falls back to CP1252 and gives "ç".
        // Lines end in CR LF.
        f.write("LPPre\xe7o [ANCL]\r\nCDFIM\r\n");
        f.close();
        bool utf8 = true, crlf = false;
        // The flags start at values opposite to the ones expected, so the checks show the reader
        // writes them.
        const QString texto = LeArquivoLayout(cp1252, &utf8, &crlf);
        QCOMPARE(texto, QStringLiteral("LPPreço [ANCL]\nCDFIM\n"));
        QVERIFY(!utf8);
        QVERIFY(crlf);
        // The read text expands like an inline layout, and each CR is gone before expansion.
        QCOMPARE(ExpandeLayout(texto, analise()), (QStringList{"Preço ANA", "FIM"}));

        const QString comBom = dir.filePath(QStringLiteral("bom.LAY"));
        QFile g(comBom);
        QVERIFY(g.open(QIODevice::WriteOnly));
        // A UTF-8 byte order mark is dropped from the text and sets the utf8 flag.
        g.write("\xef\xbb\xbfLPPre\xc3\xa7o\n");
        g.close();
        QCOMPARE(LeArquivoLayout(comBom, &utf8, &crlf), QStringLiteral("LPPreço\n"));
        QVERIFY(utf8);
        QVERIFY(!crlf);

        // Called without flag pointers, a missing file throws std::runtime_error rather than
        // returning empty text.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 LeArquivoLayout(dir.filePath(QStringLiteral("nada.LAY"))));
    }

    // Random edits of the shipped layouts: the interpreter ends every time with a text or
    // with its own error, never with another failure, and never runs away.
    void mutacoesAleatorias()
    {
        const QDir layouts(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
        const QStringList arquivos = layouts.entryList({QStringLiteral("*.LAY")});
        // Fails if the number of layout files changes, so new or removed files are noticed here.
        QCOMPARE(arquivos.size(), 4);
        const QString simbolos = QStringLiteral("[]<>()\",=FSEIMPCOYLNAUTHD0123456789 ,*-+/\n");
        // A fixed seed makes the same edits on every run, so a failure can be repeated.
        QRandomGenerator aleatorio(20260310);
        const QList<DadosRecibo> registros{analise(), ordem(), conta(), liquidacao()};
        int erros = 0;
        int textos = 0;
        for (const QString &nome : arquivos) {
            const QString original = LeArquivoLayout(layouts.filePath(nome));
            // Four layouts times 400 rounds give 1600 expansions, each after one to six inserts,
            // deletions or copied pieces.
            for (int rodada = 0; rodada < 400; ++rodada) {
                QString t = original;
                const int edicoes = 1 + int(aleatorio.bounded(6));
                for (int e = 0; e < edicoes; ++e) {
                    // The position may equal the size, so an insert can land at the very end.
                    const int pos = int(aleatorio.bounded(qsizetype(t.size()) + 1));
                    switch (aleatorio.bounded(4)) {
                    case 0: // a significant character
                        t.insert(pos, simbolos.at(int(aleatorio.bounded(simbolos.size()))));
                        break;
                    case 1: // any character
                        // Characters from 1 to 0x2FF, so no NUL is ever inserted.
                        t.insert(pos, QChar(ushort(1 + aleatorio.bounded(0x2FF))));
                        break;
                    case 2:
                        t.remove(pos, 1 + int(aleatorio.bounded(4)));
                        break;
                    default: // a piece repeated elsewhere
                        t.insert(int(aleatorio.bounded(qsizetype(t.size()) + 1)),
                                 t.mid(pos, int(aleatorio.bounded(30))));
                    }
                }
                // Rounds cycle through the four record types, so each layout also runs against
                // records it was not written for.
                const DadosRecibo &dados = registros.at(rodada % registros.size());
                try {
                    const QStringList recibo = ExpandeLayout(t, dados, nome);
                    qsizetype tamanho = 0;
                    for (const QString &linha : recibo)
                        tamanho += linha.size();
                    // A result of a million characters or more fails the round, even though the
                    // interpreter accepted it.
                    QVERIFY2(tamanho < 1000000, qPrintable(t));
                    ++textos;
                } catch (const ErroLayout &e) {
                    // Each error must carry the layout name passed in, so a message always points
                    // to its file.
                    QVERIFY2(e.mensagem().contains(nome), qPrintable(e.mensagem()));
                    ++erros;
                }
            }
        }
        // Both endings occur, or the mutations were too timid to mean anything.
        QVERIFY(textos > 0);
        QVERIFY(erros > 0);
    }

    // The shipped layouts expand without error for their own record.
    void layoutsDaInstalacao_data()
    {
        // Each row names a layout file, the record it prints, and a text the receipt must contain.
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QString>("contem");
        QTest::newRow("analysis") << "TICKET.LAY"
                                  << "analise"
                                  << "TOTAL R$        3.152,63";
        QTest::newRow("order") << "TICKETOPS.LAY"
                               << "ordem"
                               << "OP:  REM. ANA / FAV. JOSE";
        QTest::newRow("posting") << "TICKETCONTA.LAY"
                                 << "conta"
                                 << "MIL E QUINHENTOS REAIS";
        QTest::newRow("transfer") << "TICKETCONTATRANSF.LAY"
                                  << "conta"
                                  << "Depósito";
    }
    // Reads the file, expands it with its path, checks the text, and checks each line against a
    // 48-column width.
    void layoutsDaInstalacao()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, registro);
        QFETCH(QString, contem);
        const QString caminho = QStringLiteral(TEST_SOURCE_DIR "/layouts/") + arquivo;
        const QStringList recibo =
            ExpandeLayout(LeArquivoLayout(caminho), registroDe(registro), caminho);
        const QString texto = recibo.join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(contem), qPrintable(texto));
        // 48 columns, expanded lines count double; FLINEAUTO pieces are lines of their own.
        for (const QString &linha : texto.split(QRegularExpression(QStringLiteral("\r?\n")))) {
            QString visivel = linha;
            // Only lower-case tags are removed before counting. A line containing `<e>` counts
            // each visible character as two.
            visivel.remove(QRegularExpression(QStringLiteral("</?[a-z_]+>")));
            const int largura = linha.contains(QLatin1String("<e>")) ? 2 : 1;
            QVERIFY2(visivel.size() * largura <= 48, qPrintable(linha));
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestUlayoutrecibo)
#include "tst_ulayoutrecibo.moc"
