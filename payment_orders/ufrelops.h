#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class TFrmPesqOP;

// "Relatório de OPS": prints, exports to PDF or sends by WhatsApp the orders the list
// shows, through the list's report, in one of three models, each normal or extended.
class TFrelOps : public QDialog
{
    Q_OBJECT

public:
    explicit TFrelOps(QWidget *parent = nullptr);

    TFrmPesqOP *FormRelatorio = nullptr; // not owned

    QRadioButton *rbModelo1 = nullptr;
    QRadioButton *rbModelo2 = nullptr;
    QRadioButton *rbModelo3 = nullptr;
    QRadioButton *rbNormal = nullptr;
    QRadioButton *rbExtendido = nullptr;
    QCheckBox *chkWhatsApp = nullptr;
    QPushButton *btImprimir = nullptr;
    QPushButton *btExportarPDF = nullptr;
    QPushButton *btEditarLayout = nullptr; // ADMIN only
    QPushButton *btSair = nullptr;

    // The layout file the two groups choose.
    QString arquivoLayout() const;
    // The routine of "&Imprimir", "Exportar PDF" and "Editar Layout". A failure of the
    // report or of the send is raised as "Erro: " + its message.
    void Imprimir(bool design, bool pdf);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
};
