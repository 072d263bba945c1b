#include "support/testdatabase.h"

#include "data/criarbanco.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace
{

// A database made by CriarBanco once per test program, copied for each test.
QString templateDatabase()
{
    static QTemporaryDir dir;
    static QString file;
    if (file.isEmpty()) {
        const QString path = dir.path() + QStringLiteral("/modelo.fdb");
        // Tests need no flush to disk after every write; the copies inherit the setting.
        CriarBanco(DatabaseLocation::embeddedFile(path), false);
        file = path;
    }
    return file;
}

// The engines of this test program keep their lock files in a folder of its own, which
// the programs it starts inherit: a test killed or stopped inside the engine's shared
// memory cannot then block the engines of every other test on the machine.
void ownLockFolder()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    static QTemporaryDir folder;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder.path()));
}
Q_CONSTRUCTOR_FUNCTION(ownLockFolder)

} // namespace

TestDatabase::TestDatabase()
{
    if (!QFile::copy(templateDatabase(), path()))
        throw std::runtime_error("cannot copy the test database");
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    m_previous = DM;
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    m_dm->Conectar(DatabaseLocation::embeddedFile(path()));
}

TestDatabase::~TestDatabase()
{
    m_dm.reset();
    DM = m_previous;
}

QString TestDatabase::path() const
{
    return m_folder.file(QStringLiteral("Dados.FDB"));
}

int TestDatabase::count(const QString &table, const QString &where, const QVariantList &values)
{
    QString sql = QStringLiteral("select count(*) from ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    return ValorSql(m_dm->Con, sql, values).toInt();
}
