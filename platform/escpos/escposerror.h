#pragma once

#include <QString>
#include <stdexcept>

// Every failure of the receipt printer: which port, and why.
class EscPosError : public std::runtime_error
{
public:
    EscPosError(const QString &port, const QString &cause);

    const QString &port() const { return m_port; }
    const QString &cause() const { return m_cause; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_port;
    QString m_cause;
};
