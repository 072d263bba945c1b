/*
 * Builds the printer exception: its message joins port and cause, and both are also kept
 * separately.
 */
#include "platform/escpos/escposerror.h"

EscPosError::EscPosError(const QString &port, const QString &cause)
    : std::runtime_error(
          QStringLiteral("Impressora na porta \"%1\": %2").arg(port, cause).toStdString()),
      m_port(port), m_cause(cause)
{
}
