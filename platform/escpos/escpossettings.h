#pragma once

#include <QString>
#include <optional>

// What a receipt printer needs to know; the defaults are the ones used when a
// setting is absent.
struct EscPosSettings {
    int model = 0; // every model number is driven as generic ESC/POS
    QString port = QStringLiteral("COM1");
    int columns = 48;
    std::optional<int> lineSpacing; // ESC 3 n; unset keeps the printer's own spacing
    int linesBuffered = 0;          // > 0: the job is sent in chunks of this many lines
    int linesFed = 0;               // fed at the end of the job
    bool cutPaper = false;          // full cut at the end of the job
    bool portControl = true;        // each job opens and closes the port
    bool translateTags = true;
    bool ignoreTags = false; // drops known tags; wins over translateTags
    QString logFile;         // one line per job when set
    int codePage = 0;        // 437, 850, 860 or 1252; 0 (not given) or any other prints as 850
    QString deviceParams;    // port parameters, see EscPosPortParameters

    struct Barcode {
        int width = 0;  // GS w, sent only when > 0
        int height = 0; // GS h, sent only when > 0
        bool hri = false;
    } barcode;

    struct QrCode {
        int type = 2;
        int moduleWidth = 4;
        int errorLevel = 0;
    } qrCode;

    // Key codes and scale of the logo stored in the printer.
    struct Logo {
        int kc1 = 32;
        int kc2 = 32;
        int factorX = 1;
        int factorY = 1;
    } logo;
};
