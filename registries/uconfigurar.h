#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The workstation's settings ("ConfLocais.ini"): database, printing, menu, programs started
// with the system and the backup-upload settings. Works without a database, so start-up can
// show it when the connection fails. Gravar writes the file, reloads the in-memory settings
// from it and applies a menu change at once; Cancelar writes nothing.
class TFconfigurar : public QDialog
{
    Q_OBJECT
public:
    explicit TFconfigurar(QWidget *parent = nullptr);

    // The printer names listed by ComboBox1, in the stored index's order.
    QStringList impressoras() const { return m_impressoras; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tsGeral = nullptr;
    QWidget *tsFtp = nullptr;

    QComboBox *cbprotocolo = nullptr;
    QLineEdit *edservidor = nullptr;
    QLineEdit *edporta = nullptr;
    QLineEdit *edbasedados = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QLineEdit *edusuario = nullptr;
    QLineEdit *edsenha = nullptr;
    QCheckBox *chatualiza = nullptr;
    QComboBox *combo_styleribbon = nullptr;
    QCheckBox *chRibbon = nullptr;
    QCheckBox *chReciboOPTexto = nullptr;
    QCheckBox *chReciboContaTexto = nullptr;
    QCheckBox *chReciboTransfTexto = nullptr;
    QCheckBox *chsomenteanalize = nullptr;
    QCheckBox *chimppadraonao = nullptr;
    QCheckBox *chTicketAnalizeTexto = nullptr;
    QCheckBox *chTicketAnalizeVisualiza = nullptr;
    QCheckBox *chTicketAnalizeConfirmaImpressao = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QCheckBox *chIniciaQuorviabkp = nullptr;
    QCheckBox *chIniciaQuorviaBot = nullptr;
    QCheckBox *chftp = nullptr;
    QCheckBox *chftpquorvia = nullptr;
    QLabel *lbpastaclienteftp = nullptr;
    QLineEdit *edpastaclienteftp = nullptr;

    QLineEdit *edftpservidor = nullptr;
    QLineEdit *edftpporta = nullptr;
    QLineEdit *edftpusuario = nullptr;
    QLineEdit *edftpsenha = nullptr;
    QLineEdit *edftppasta = nullptr;

    QPushButton *BitBtn1 = nullptr; // Gravar
    QPushButton *BitBtn2 = nullptr; // Cancelar

    // The maker-server switch: the FTP page gives way to the client folder.
    void chftpquorviaClick();
    void chTicketAnalizeTextoClick();
    // Writes, reloads and applies; false (with a warning shown) when the file cannot be
    // written, and the form stays open.
    bool Gravar();

private:
    void buildLayout();
    void ler();
    void escolherBase();

    QStringList m_impressoras;
    int m_impressoraGuardada = 0;
    bool m_ribbonAntes = true;
    int m_estiloAntes = 0;
};
