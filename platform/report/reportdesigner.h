#pragma once

#include "platform/report/reportlayout.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class DesignCanvas;
class Report;

// The run-time report designer: a tree of pages, bands and objects, a property table,
// text editing with the report's variables and fields offered, the page drawn live, a
// preview with the report's data, and saving the layout file.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // Edits the layout file; the report gives the data sources, events and variables.
    ReportDesigner(Report *report, const QString &fileName, QWidget *parent = nullptr);

    struct Selection {
        int page = 0;
        int band = -1;
        int object = -1;
    };

    ReportLayout &layout() { return m_layout; }
    Selection selection() const { return m_selection; }
    void select(const Selection &selection);
    bool save(); // writes the layout file; shows the error when it cannot
    bool isModified() const { return m_modified; }
    void preview();

    // Moves the selected object (band coordinates, mm), kept on the paper.
    void moveSelected(const QPointF &topLeft);
    void addObject(ReportObject::Kind kind);
    void addBand(ReportBand::Type type);
    void removeSelected();

    // Asks before dropping changes: save, drop them, or stay.
    void reject() override;

private:
    struct Property {
        QString label;
        enum class Type { Text, Number, Bool, Choice } type = Type::Text;
        QStringList choices;
        std::function<QVariant()> get;
        std::function<void(const QVariant &)> set;
    };

    void buildLayout();
    void rebuildTree();
    void fillProperties();
    void fillFields();
    void changed();
    ReportPage *page();
    ReportBand *band();
    ReportObject *object();
    QList<Property> properties();
    void insertExpression(QTreeWidgetItem *item);

    Report *m_report; // not owned
    QString m_fileName;
    ReportLayout m_layout;
    Selection m_selection;
    bool m_modified = false;
    bool m_filling = false;
    QList<Property> m_properties;

    QTreeWidget *m_tree = nullptr;
    DesignCanvas *m_canvas = nullptr;
    QTableWidget *m_table = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QTreeWidget *m_fields = nullptr;
    QLabel *m_status = nullptr;
};
