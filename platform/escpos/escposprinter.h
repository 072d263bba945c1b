#pragma once

#include "platform/escpos/escpossettings.h"

#include <QString>

// A receipt printer. Its one operation prints a text as one job: open the port, the
// start of the job, the text with its tags translated and in the printer's code page,
// the end of the job, close the port. Errors throw EscPosError naming the port.
class EscPosPrinter
{
public:
    explicit EscPosPrinter(const EscPosSettings &settings = {});

    const EscPosSettings &settings() const { return m_settings; }
    void setSettings(const EscPosSettings &settings) { m_settings = settings; }

    void print(const QString &text);

private:
    void log(const QString &line) const;

    EscPosSettings m_settings;
};
