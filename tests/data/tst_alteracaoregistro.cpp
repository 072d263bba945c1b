/*
 * Tests the audit text that describes a record's fields for an insertion, a deletion or a change.
 * AlteracaoRegistro is built by chained calls: campo adds a field with its new value and
 * optionally an old one, calculado adds a field that the text leaves out, and senha marks a field
 * as a password. deRegistro and deRegistros build the same object from one or two QSqlRecords.
 * DescreverAlteracoes turns the object and the operation word into text. Insertions and deletions
 * list "NAME = value" joined by " ; ", while changes list "NAME = new , old" only for fields whose
 * value differs. When nothing is listed, the text is "Não teve alterações".
 */
#include "data/alteracaoregistro.h"
#include "data/uauditoria.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

// Registers the type with Qt's meta-type system so that QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(AlteracaoRegistro)

class TestAlteracaoRegistro : public QObject
{
    Q_OBJECT

private slots:
    void descreverAlteracoes_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<AlteracaoRegistro>("registro");
        QTest::addColumn<QString>("texto");

        // A default-constructed QVariant is the null value. Fields holding it are skipped in
        // insertions.
        const QVariant nulo;
        QTest::newRow("insertion lists every field")
            << "INCLUSAO" << AlteracaoRegistro().campo("CODPESSOA", "15").campo("NOME", "JOAO")
            << "CODPESSOA = 15 ; NOME = JOAO";
        // For a deletion only the first value of each field is described, just as for an
        // insertion.
        QTest::newRow("deletion lists every field, old values ignored")
            << "EXCLUSAO"
            << AlteracaoRegistro().campo("CODPESSOA", "15", "99").campo("NOME", "JOAO", "X")
            << "CODPESSOA = 15 ; NOME = JOAO";
        QTest::newRow("insertion skips nulls and calculated fields")
            << "INCLUSAO"
            << AlteracaoRegistro()
                   .campo("CODPESSOA", "15")
                   .campo("OBS", nulo)
                   .calculado("SALDO", 10.5)
                   .campo("NOME", "JOAO")
            << "CODPESSOA = 15 ; NOME = JOAO";
        QTest::newRow("only nulls")
            << "INCLUSAO" << AlteracaoRegistro().campo("A", nulo).campo("B", nulo)
            << "Não teve alterações";
        QTest::newRow("empty record")
            << "ALTERACAO" << AlteracaoRegistro() << "Não teve alterações";
        // A field whose new and old values match is omitted, so the unchanged CODPESSOA does not
        // appear.
        QTest::newRow("change lists new then old") << "ALTERACAO"
                                                   << AlteracaoRegistro()
                                                          .campo("CODPESSOA", "15", "15")
                                                          .campo("NOME", "JOAO SILVA", "JOAO")
                                                   << "NOME = JOAO SILVA , JOAO";
        QTest::newRow("changed and back is not listed")
            << "ALTERACAO"
            << AlteracaoRegistro().campo("CODPESSOA", "15", "15").campo("NOME", "JOAO", "JOAO")
            << "Não teve alterações";
        // A null old value prints as nothing after the comma, leaving the trailing " , ". A change
        // from a value to null is not listed at all.
        QTest::newRow("null to value")
            << "ALTERACAO" << AlteracaoRegistro().campo("OBS", "X", nulo) << "OBS = X , ";
        QTest::newRow("value to null is not listed")
            << "ALTERACAO" << AlteracaoRegistro().campo("OBS", nulo, "X")
            << "Não teve alterações";
        QTest::newRow("calculated change is not listed")
            << "ALTERACAO" << AlteracaoRegistro().calculado("SALDO", 1.0).campo("NOME", "B", "A")
            << "NOME = B , A";
        // The operation word is matched in capitals only. Lowercase "alteracao" is not treated as
        // a change, so the field is listed with its value even though old and new match.
        QTest::newRow("operation word is exact")
            << "alteracao" << AlteracaoRegistro().campo("NOME", "JOAO", "JOAO") << "NOME = JOAO";
        // Numbers use a comma as the decimal separator, dates print as dd/MM/yyyy, times as
        // HH:mm:ss and timestamps as both, and an int prints plainly.
        QTest::newRow("numbers, dates and times")
            << "INCLUSAO"
            << AlteracaoRegistro()
                   .campo("VALOR", 1234.5)
                   .campo("FINO", 0.125)
                   .campo("DATA", QDate(2026, 12, 3))
                   .campo("HORARIO", QTime(8, 5, 3))
                   .campo("EMISSAO", QDateTime(QDate(2026, 1, 2), QTime(14, 0, 9)))
                   .campo("SITUACAO", 2)
            << "VALOR = 1234,5 ; FINO = 0,125 ; DATA = 03/12/2026 ; HORARIO = 08:05:03 ; "
               "EMISSAO = 02/01/2026 14:00:09 ; SITUACAO = 2";
        // Doubles print to at most 15 significant digits. So 0.1 + 0.2, which is
        // 0.30000000000000004 as a binary double, prints as 0,3.
        QTest::newRow("numbers by their 15 significant digits")
            << "INCLUSAO"
            << AlteracaoRegistro().campo("VALOR", 0.1 + 0.2).campo("FINO", 1234567.891)
            << "VALOR = 0,3 ; FINO = 1234567,891";
        // The double 10.0 and the int 10 count as equal, so no change is listed.
        QTest::newRow("same number of another type is no change")
            << "ALTERACAO" << AlteracaoRegistro().campo("LIMITE", 10.0, 10)
            << "Não teve alterações";
        // A field named SENHA, in any letter case, is listed by name only and without its value,
        // both on insertion and on change. Any other name has to be marked with senha to be
        // treated the same way.
        QTest::newRow("password inserted by name only")
            << "INCLUSAO"
            << AlteracaoRegistro()
                   .campo("CODUSUARIO", "3")
                   .campo("SENHA", "$argon2id$v=19$segredo")
                   .campo("USUARIO", "JOAO")
            << "CODUSUARIO = 3 ; SENHA ; USUARIO = JOAO";
        QTest::newRow("password changed by name only")
            << "ALTERACAO"
            << AlteracaoRegistro().campo("Senha", "nova", "velha").campo("ATIVO", "N", "S")
            << "Senha ; ATIVO = N , S";
        // A marked password whose old and new values are equal is dropped like any other unchanged
        // field.
        QTest::newRow("password unchanged is not listed")
            << "ALTERACAO" << AlteracaoRegistro().senha("PWD", "igual", "igual")
            << "Não teve alterações";
        QTest::newRow("marked password of another name")
            << "INCLUSAO" << AlteracaoRegistro().senha("PWD", "x") << "PWD";
        // Byte-array values print as their length in bytes rather than their contents. A change is
        // still detected by contents, so two arrays of equal size but different bytes are listed.
        QTest::newRow("picture shows its size")
            << "INCLUSAO" << AlteracaoRegistro().campo("LOGO", QByteArray("\x89PNG\0\1", 6))
            << "LOGO = (6 bytes)";
        QTest::newRow("picture of the same size changed")
            << "ALTERACAO"
            << AlteracaoRegistro().campo("LOGO", QByteArray("abc"), QByteArray("abd"))
            << "LOGO = (3 bytes) , (3 bytes)";
        QTest::newRow("picture unchanged")
            << "ALTERACAO"
            << AlteracaoRegistro().campo("LOGO", QByteArray("abc"), QByteArray("abc"))
            << "Não teve alterações";
    }
    void descreverAlteracoes()
    {
        QFETCH(QString, operacao);
        QFETCH(AlteracaoRegistro, registro);
        QFETCH(QString, texto);
        QCOMPARE(DescreverAlteracoes(registro, operacao), texto);
    }

    // Forms that keep their rows in records: old values are matched by name, and a field
    // whose generated flag is off is calculated.
    void fromRecords()
    {
        // The original has two fields. The current record holds them in the other order, plus a
        // calculated field and LIMITE, which has no match in the original.
        QSqlRecord original;
        original.append(QSqlField("CODPESSOA", QMetaType(QMetaType::QString)));
        original.append(QSqlField("NOME", QMetaType(QMetaType::QString)));
        original.setValue("CODPESSOA", "15");
        original.setValue("NOME", "JOAO");

        QSqlRecord atual;
        atual.append(QSqlField("NOME", QMetaType(QMetaType::QString)));
        atual.append(QSqlField("CODPESSOA", QMetaType(QMetaType::QString)));
        atual.append(QSqlField("NOMEFORNECEDOR", QMetaType(QMetaType::QString)));
        atual.append(QSqlField("LIMITE", QMetaType(QMetaType::Double)));
        atual.setValue("NOME", "JOAO SILVA");
        atual.setValue("CODPESSOA", "15");
        atual.setValue("NOMEFORNECEDOR", "OURO FINO");
        atual.setValue("LIMITE", 500.0);
        atual.setGenerated("NOMEFORNECEDOR", false);

        // LIMITE has no old value, so it is listed with an empty old part. NOMEFORNECEDOR is left
        // out because its generated flag is off, and the equal CODPESSOA is skipped.
        const AlteracaoRegistro registro = AlteracaoRegistro::deRegistros(atual, original);
        QCOMPARE(DescreverAlteracoes(registro, "ALTERACAO"),
                 QString("NOME = JOAO SILVA , JOAO ; LIMITE = 500 , "));
        // Built from one record, every non-calculated field is listed in that record's order, and
        // 500.0 prints as 500.
        QCOMPARE(DescreverAlteracoes(AlteracaoRegistro::deRegistro(atual), "INCLUSAO"),
                 QString("NOME = JOAO SILVA ; CODPESSOA = 15 ; LIMITE = 500"));
    }
};

QTEST_GUILESS_MAIN(TestAlteracaoRegistro)
#include "tst_alteracaoregistro.moc"
