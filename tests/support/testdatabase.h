#pragma once

#include "data/udm.h"
#include "support/programfolder.h"

#include <memory>

// A fresh embedded database for one test: a throwaway program folder (PastaSistema)
// holding "Dados.FDB", made by the program's own creation routine, with a data module
// opened on it as DM. Everything is closed and removed when the object goes away.
//
//     TestDatabase db;                        // DM is ready
//     ExecutarSql(DM->Con, "insert into ...", {...});
//     QCOMPARE(db.count("CONTA"), 1);
//
// The schema is created once per test program and copied for each TestDatabase, so every
// test starts from the same empty database quickly.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const ProgramFolder &folder() const { return m_folder; }
    QString path() const; // the database file
    TDM &dm() { return *m_dm; }

    // Rows of a table (a name from the schema), for checks.
    int count(const QString &table, const QString &where = {}, const QVariantList &values = {});

private:
    ProgramFolder m_folder;
    TDM *m_previous = nullptr;
    std::unique_ptr<TDM> m_dm;
};
