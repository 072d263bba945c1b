#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The layout of a report as the designer edits it and the engine prepares it.
// All lengths are millimetres; object positions are relative to their band's top-left
// corner, which sits on the page's left margin.

struct ReportObject {
    enum class Kind { Memo, Line, Rect, Picture };
    enum Frame { NoFrame = 0, LeftSide = 1, TopSide = 2, RightSide = 4, BottomSide = 8,
                 AllSides = 15 };

    Kind kind = Kind::Memo;
    QString name;
    QRectF geometry;
    QString text; // memo text with [expressions]
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    // Memos: the text wraps and the band grows to show all of it. A memo that does not
    // stretch ends a text too long for its box with an ellipsis.
    bool stretch = false;
    int frame = NoFrame;
    double frameWidth = 0.2;
    QColor color = Qt::black;
    QColor fill; // invalid: transparent
    bool visible = true;
    QString format; // display mask for numbers and dates; empty: the engine's default
    QByteArray picture; // picture bytes (PNG, JPEG...)
    QString pictureField; // "source.FIELD" of a blob field; wins over the stored bytes
    bool keepAspect = true;

    static QString kindName(Kind kind);
    static bool kindFromName(const QString &name, Kind *kind);
};

struct ReportBand {
    enum class Type {
        ReportTitle,
        PageHeader,
        MasterHeader,
        MasterData,
        MasterFooter,
        Summary,
        PageFooter
    };

    Type type = Type::MasterData;
    QString name;
    double height = 10.0;
    QString dataSource; // master data only
    bool visible = true;
    bool repeatOnNewPage = true; // master header: printed again above the rows of a new page
    QList<ReportObject> objects;

    static QString typeName(Type type);
    static QString typeCaption(Type type);
    static bool typeFromName(const QString &name, Type *type);
};

struct ReportPage {
    QString name;
    QSizeF paperSize{210.0, 297.0};
    double leftMargin = 10.0, topMargin = 10.0, rightMargin = 10.0, bottomMargin = 10.0;
    bool visible = true;
    // In print order: title, page header and page footer go to their places on the page;
    // the other bands print one after the other as they come here.
    QList<ReportBand> bands;

    double printableWidth() const { return paperSize.width() - leftMargin - rightMargin; }
};

class ReportLayout
{
public:
    // Files are written with the lowest version that holds what they use, so older
    // programs keep reading layouts that need nothing newer. Version 2: memo stretch.
    static constexpr int FormatVersion = 2;

    QString title;
    QList<ReportPage> pages;
    // Variable list: a category is an entry without a leading blank; each variable follows
    // its category as an entry that begins with one blank.
    QStringList variables;

    bool load(const QString &fileName, QString *error = nullptr);
    bool save(const QString &fileName, QString *error = nullptr) const;
    bool fromXml(const QByteArray &xml, QString *error = nullptr);
    QByteArray toXml() const;
    int requiredVersion() const;
    // Why the layout's measures cannot print (a page, band or object outside the paper,
    // sizes that are not numbers); empty when they can.
    QString geometryError() const;

    // Objects and pages by name, without regard to letter case; nullptr when absent.
    ReportObject *findObject(const QString &name);
    const ReportObject *findObject(const QString &name) const;
    ReportPage *findPage(const QString &name);
    // Every object name in use, so new objects get a fresh one ("Memo12").
    QString newObjectName(const QString &prefix) const;
};
