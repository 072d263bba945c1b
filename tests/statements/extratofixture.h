#pragma once

#include "data/ufuncoes.h"
#include "platform/widgets/dateedit.h"
#include "registries/upesqcli.h"
#include "statements/uextratopessoa.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <functional>

// What the statement form tests share: the session, the window shown, the shipped layouts,
// the typed search of a person's statement and the PDFs read back.
namespace extrato
{
// Company "1", user "1" without a name (messages carry none), the deletion right and the
// system date.
inline void sessao(bool liberaDelecao, const QDate &data)
{
    CodEmpresa = "1";
    CodUsuario = "1";
    NomeUsuario.clear();
    LiberaDelecaoLancamento = liberaDelecao;
    DataSistema = data;
}

inline void ativar(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

inline void instalarLayout(const QString &nome)
{
    QDir().mkpath(PastaLayouts);
    QFile::remove(PastaLayouts + nome);
    QVERIFY(QFile::copy(TEST_SOURCE_DIR "/layouts/" + nome, PastaLayouts + nome));
}

// Types the code and the period as a cashier does, Enter after each (the statements that
// search on Enter in the end date do so then).
inline void digitarContaPeriodo(TFExtratoPessoa &f, const QString &codigo, const QString &inicio,
                                const QString &fim)
{
    f.ecod->setFocus();
    f.ecod->clear();
    QTest::keyClicks(f.ecod, codigo);
    QTest::keyClick(f.ecod, Qt::Key_Return);
    f.dtinicio->clear();
    QTest::keyClicks(f.dtinicio, inicio);
    QTest::keyClick(f.dtinicio, Qt::Key_Return);
    f.dtfinal->clear();
    QTest::keyClicks(f.dtfinal, fim);
    QTest::keyClick(f.dtfinal, Qt::Key_Return);
}

// A dialog handler that answers the person search with `codigo` and `nome` (other dialogs
// get 0), counting the searches in `buscas`.
inline std::function<int(QDialog *)> escolherPessoa(const QString &codigo, const QString &nome,
                                                    int &buscas)
{
    return [codigo, nome, &buscas](QDialog *d) {
        if (!qobject_cast<TFPesqCli *>(d))
            return 0;
        ++buscas;
        PesqCliCodigo = codigo;
        PesqCliNome = nome;
        Confirmou = true;
        return int(QDialog::Accepted);
    };
}

inline QString pdfText(const QString &file)
{
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QStringList pdfs()
{
    return QDir(PastaPDF).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

// The line of the text that holds `trecho`, blanks folded.
inline QString linha(const QString &texto, const QString &trecho)
{
    for (const QString &l : texto.split('\n')) {
        if (l.contains(trecho))
            return l.simplified();
    }
    return QString();
}
} // namespace extrato
