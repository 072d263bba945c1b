/*
 * Points the program's folder globals into a temporary folder for a test's lifetime, and reads and
 * writes files there.
 */
#include "support/programfolder.h"

#include "data/ufuncoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProgramFolder::ProgramFolder()
{
    // Kept so the destructor can put PastaSistema back.
    m_previousFolder = PastaSistema;
    PastaSistema = path();
    ArquivoConfLocais = PastaSistema + QStringLiteral("ConfLocais.ini");
    PastaPDF = PastaSistema + QStringLiteral("PDF");
    PastaLayouts = PastaSistema + QStringLiteral("LayOuts/");
    DefinirPastaExecutavel(path());
}

ProgramFolder::~ProgramFolder()
{
    PastaSistema = m_previousFolder;
}

void ProgramFolder::write(const QString &name, const QByteArray &bytes) const
{
    const QString full = file(name);
    // Creates missing parent folders, so names such as "LayOuts/x.ini" can be written; a file that
    // cannot be opened is skipped without error.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray ProgramFolder::read(const QString &name) const
{
    QFile f(file(name));
    // Empty bytes when the file is missing or unreadable.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
