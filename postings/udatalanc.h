#pragma once

#include <QDialog>

class DateEdit;
class QPushButton;

// Lets the user replace the working posting date; proposes the server's date.
class TFdatalanc : public QDialog
{
    Q_OBJECT
public:
    explicit TFdatalanc(QWidget *parent = nullptr);

    DateEdit *datalancamento = nullptr;
    QPushButton *BGravar = nullptr;

    void FormShow();
    void BGravarClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();

    bool m_recusada = false; // the last Enter in the date was refused
};

inline TFdatalanc *Fdatalanc = nullptr;
