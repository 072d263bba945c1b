/*
 * Runs one throwaway attach to a path under a fresh random folder, which fails at once; the result
 * is ignored, and a detach happens only on success.
 */
#include "data/clientebanco.h"

#include <QDir>
#include <QUuid>

#include <ibase.h>

void IniciarClienteBanco()
{
    const QByteArray caminho =
        QDir(QDir::tempPath())
            .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("/x.fdb"))
            .toLocal8Bit();
    ISC_STATUS_ARRAY status;
    isc_db_handle banco = 0;
    if (isc_attach_database(status, 0, caminho.constData(), &banco, 0, nullptr) == 0)
        isc_detach_database(status, &banco);
}
