#pragma once

#include <QWidget>

class DownloadArquivo;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QFrame;

// The download progress form: it shows a download of the data layer (DownloadArquivo) while
// it runs, and closes when the file was written.
class Tfftpdownload : public QWidget
{
    Q_OBJECT
public:
    explicit Tfftpdownload(QWidget *parent = nullptr);

    // Shows the download's addresses and follows its progress.
    void acompanhar(DownloadArquivo &download);
    // Runs the download of edurl into edfile + edArq; returns when it ended.
    void BitBtn1Click();
    bool sucesso() const { return m_sucesso; }

    QFrame *Panel2 = nullptr;
    QLabel *lblTitulo = nullptr;
    QLabel *lbarquivo = nullptr;
    QLabel *lConnectionInfo = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLineEdit *edurl = nullptr;
    QLineEdit *edArq = nullptr;
    QLineEdit *edfile = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLineEdit *edtProxyHost = nullptr;
    QLineEdit *edtProxyPort = nullptr;
    QLineEdit *edtProxyUser = nullptr;
    QLineEdit *edtProxyPass = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *edtHost = nullptr;
    QLineEdit *edtPort = nullptr;
    QLineEdit *edtUser = nullptr;
    QLineEdit *edtPass = nullptr;
    QPushButton *BitBtn1 = nullptr;

private:
    void buildLayout();
    bool m_sucesso = false;
    QString m_arquivo;
};

// The form while a download runs; nullptr otherwise.
inline Tfftpdownload *fftpdownload = nullptr;

// Makes every download shown with BaixaArquivo's `mostrar` appear in this form.
void LigarAcompanhamentoDownload();
