#pragma once

#include "platform/report/reportdatasource.h"
#include "platform/report/reportlayout.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QVariant>
#include <functional>

// How the prints of one layout object look: its name, kind and style. The pages of a
// report share one list of these; an object that an event restyles gets its own entry.
struct PreparedObject {
    QString name;
    ReportObject::Kind kind = ReportObject::Kind::Memo;
    QString fontFamily;
    double fontSize = 9.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int frame = ReportObject::NoFrame;
    double frameWidth = 0.2;
    QColor color;
    QColor fill;
    bool keepAspect = true;

    static PreparedObject from(const ReportObject &object);
    bool operator==(const PreparedObject &other) const = default;
};

// One positioned item of a prepared page, in millimetres from the paper's top-left corner.
struct PreparedItem {
    QString text; // memos: as printed, with a line break wherever the text wraps
    float x = 0, y = 0, width = 0, height = 0;
    qint32 object = 0; // in the page's objects
    qint32 image = -1; // pictures: in the page's images
    bool clip = false; // the text would run out of its box
    QRectF rect() const { return QRectF(x, y, width, height); }
};

struct PreparedPage {
    QSizeF paperSize;
    QList<PreparedItem> items;
    QList<PreparedObject> objects;
    QList<QImage> images;

    const PreparedObject &objectOf(const PreparedItem &item) const
    {
        return objects.at(item.object);
    }
    // Adds an object as it stands, at its geometry (the designer's drawing).
    void add(const ReportObject &object, const QImage &image = QImage());
    // Items' texts in print order; memos only.
    QStringList texts() const;
    const PreparedItem *item(const QString &objectName, int occurrence = 0) const;
};

struct PreparedReport {
    QList<PreparedPage> pages;
    // Plain text of the pages, lines rebuilt from the items' positions, pages separated by
    // a form feed.
    QString toText() const;
};

// A report: its layout, the data sources the form gives it, and the events the forms hook.
// Errors (a missing data source, an unreadable layout) are thrown as std::runtime_error.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    ReportLayout &layout() { return m_layout; }
    const ReportLayout &layout() const { return m_layout; }
    void setLayout(const ReportLayout &layout) { m_layout = layout; }
    // Loads a layout file; throws when it cannot be read.
    void loadFromFile(const QString &fileName);
    QString fileName() const { return m_fileName; }
    // Empties the report (layout, file name, prepared pages); sources and events stay.
    void clear();

    // Data sources by name, not owned; a later source of the same name replaces the earlier.
    void addDataSource(ReportDataSource *source);
    void clearDataSources() { m_sources.clear(); }
    ReportDataSource *dataSource(const QString &name) const;
    QList<ReportDataSource *> dataSources() const { return m_sources; }

    QStringList &variables() { return m_layout.variables; }
    // Adds a category and its variables to the variable list.
    void addVariables(const QString &category, const QStringList &names);

    // Objects and pages of the layout, for the events; nullptr when absent.
    ReportObject *findObject(const QString &name) { return m_layout.findObject(name); }
    ReportPage *findPage(const QString &name) { return m_layout.findPage(name); }

    // Begin of the document: reset running values, add variables, hide or show objects
    // and pages.
    std::function<void(Report &)> onBeginDoc;
    // The value of [Name]; leave `value` invalid to let the engine look for a field.
    std::function<void(const QString &name, QVariant &value)> onGetValue;
    // Asked when the form left a variable without value (the program's own variables).
    std::function<void(const QString &name, QVariant &value)> fallbackValue;
    // Before an object prints; changes apply to this print of the object only.
    std::function<void(ReportObject &object)> onEnterObject;
    // Display text of a value under a mask ('#,##0.00'); empty mask: the value's default.
    std::function<QString(const QVariant &value, const QString &mask)> formatter;

    // Runs the begin-document event and lays out every visible page. Each expression is
    // evaluated once, in print order.
    const PreparedReport &prepare();
    const PreparedReport &prepared() const { return m_prepared; }
    // Page being prepared, from 1.
    int pageNumber() const { return m_pageNumber; }

    static QString defaultFormat(const QVariant &value, const QString &mask);

private:
    class Preparation;
    ReportLayout m_layout;
    QString m_fileName;
    QList<ReportDataSource *> m_sources;
    PreparedReport m_prepared;
    int m_pageNumber = 0;
};
