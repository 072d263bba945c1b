/*
 * Prints one receipt: the whole text is encoded first, and only then is the port opened, each
 * chunk written and the port closed. A result line, with the byte count or the error's cause and
 * any code-page fallback note, is appended to the log file when one is set. Encoding errors of any
 * other std::runtime_error type are rethrown as EscPosError with the port's name.
 */
#include "platform/escpos/escposprinter.h"

#include "platform/env/environment.h"
#include "platform/escpos/escposencoder.h"
#include "platform/escpos/escposerror.h"
#include "platform/escpos/escposport.h"

#include <QFile>
#include <QtDebug>

EscPosPrinter::EscPosPrinter(const EscPosSettings &settings) : m_settings(settings) {}

void EscPosPrinter::print(const QString &text)
{
    const EscPosEncoder encoder(m_settings);
    QString note;
    // The encoder falls back to 850 when the setting is 0 or unsupported; the note carries that
    // into the log line.
    if (encoder.codePage() != m_settings.codePage) {
        note = m_settings.codePage == 0
                   ? QStringLiteral(" (página de código não informada; usada a 850)")
                   : QStringLiteral(" (página de código %1 não suportada; usada a 850)")
                         .arg(m_settings.codePage);
        // Without a log file, an explicitly set but unsupported code page is reported as a
        // warning; an unset page (0) is not.
        if (m_settings.logFile.isEmpty() && m_settings.codePage != 0)
            qWarning().noquote() << m_settings.port + note;
    }

    // Counts the bytes the port accepted, reported on success.
    qsizetype sent = 0;
    try {
        QList<QByteArray> chunks;
        try {
            chunks = encoder.job(text);
        } catch (const EscPosError &) {
            throw;
        } catch (const std::runtime_error &e) {
            throw EscPosError(m_settings.port, QString::fromUtf8(e.what()));
        }
        // Opened only after encoding succeeded, so an encoding error never opens the port.
        const auto port = EscPosPort::open(m_settings.port, m_settings.deviceParams);
        for (const QByteArray &chunk : std::as_const(chunks)) {
            port->write(chunk);
            sent += chunk.size();
        }
        port->close();
    } catch (const EscPosError &e) {
        // Errors from encoding, opening, writing or closing are logged and rethrown unchanged.
        log(QStringLiteral("%1 ERRO %2").arg(m_settings.port, e.cause()) + note);
        throw;
    }
    log(QStringLiteral("%1 %2 bytes OK").arg(m_settings.port).arg(sent) + note);
}

// Each line is stamped with the environment's current time and appended as UTF-8; without a log
// file nothing is written.
void EscPosPrinter::log(const QString &line) const
{
    if (m_settings.logFile.isEmpty())
        return;
    const QString stamped =
        Environment::instance().now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss ")) + line;
    // A log that cannot be written does not stop the receipt.
    QFile file(m_settings.logFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write((stamped + QLatin1Char('\n')).toUtf8());
}
