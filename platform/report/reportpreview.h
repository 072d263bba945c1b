#pragma once

#include "platform/report/report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class PreviewCanvas;

// Modal preview of a prepared report: pages one under the other, zoom, page moves,
// printing and saving as PDF.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const PreparedReport &report, const QString &title, QWidget *parent = nullptr);

    const PreparedReport &report() const { return m_report; }
    int currentPage() const; // from 0
    void goToPage(int page);
    void setZoom(double zoom); // 1.0 = real size on a 96 dpi screen
    int cachedPageCount() const; // pages kept drawn

private:
    void buildLayout();
    void printReport();
    void savePdf();
    void updatePageLabel();

    PreparedReport m_report;
    QString m_title;
    QScrollArea *m_scroll = nullptr;
    PreviewCanvas *m_canvas = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoom = nullptr;
    int m_current = 0;
    bool m_moving = false; // the view moves to a page: the scroll bar does not choose it
};
