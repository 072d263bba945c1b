/*
 * Builds the small widgets the payment-order forms share: buttons, totals, captioned fields,
 * locate boxes, uppercase input and state icons. CriarLocalizador makes all three locate boxes at
 * once, and CaixasLocalizador lays them out. EscolherLocalizador then switches only their
 * visibility, and the list's contents, whenever the sort field changes.
 */
#include "payment_orders/uopcomponentes.h"

#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/figurebox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton *Botao(const QString &nome, const QString &texto, QWidget *dono)
{
    auto *b = new QPushButton(texto, dono);
    b->setObjectName(nome);
    // Without auto-default, pressing Enter in a form field does not trigger this button.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *Total(const QString &nome, QWidget *dono)
{
    auto *e = new FigureBox(dono); // as wide as its figure, or elided with a mark
    e->setObjectName(nome);
    // 120 is only a minimum width.
    e->setMinimumWidth(120);
    return e;
}

QWidget *Rotulado(const QString &rotulo, QWidget *campo, QWidget *dono)
{
    auto *w = new QWidget(dono);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto *label = new QLabel(rotulo, w);
    // The buddy lets the caption's mnemonic move the focus to campo.
    label->setBuddy(campo);
    l->addWidget(label);
    l->addWidget(campo);
    return w;
}

Localizador CriarLocalizador(int largura, QWidget *dono)
{
    Localizador l;
    l.texto = new QLineEdit(dono);
    l.texto->setObjectName(QStringLiteral("elocTexto"));
    l.data = new DateEdit(dono);
    l.data->setObjectName(QStringLiteral("elocData"));
    l.lista = new QComboBox(dono);
    l.lista->setObjectName(QStringLiteral("eLocLista"));
    for (QWidget *w : {static_cast<QWidget *>(l.texto), static_cast<QWidget *>(l.data),
                       static_cast<QWidget *>(l.lista)})
        w->setMinimumWidth(largura);
    return l;
}

QWidget *CaixasLocalizador(const Localizador &caixas, QWidget *dono)
{
    auto *w = new QWidget(dono);
    auto *linha = new QHBoxLayout(w);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(caixas.texto);
    linha->addWidget(caixas.data);
    linha->addWidget(caixas.lista);
    return w;
}

void EscolherLocalizador(const Localizador &caixas, const MemoryDataset *dados,
                         const QString &campo, const QComboBox *valores)
{
    const int indice = dados->fieldIndex(campo);
    // A field the dataset lacks is treated as text.
    const FieldType tipo = indice >= 0 ? dados->field(indice).type : FieldType::String;
    const bool data =
        tipo == FieldType::Date || tipo == FieldType::DateTime || tipo == FieldType::TimeStamp;
    // A date field wins over a value list, and the list box shows only when valores is given.
    const bool lista = !data && valores;
    caixas.data->setVisible(data);
    caixas.lista->setVisible(lista);
    caixas.texto->setVisible(!data && !lista);
    if (!lista)
        return;
    // Refilled from valores on every call and left with no selection, so nothing is located until
    // a value is chosen.
    caixas.lista->clear();
    for (int i = 0; i < valores->count(); ++i)
        caixas.lista->addItem(valores->itemText(i));
    caixas.lista->setCurrentIndex(-1);
}

bool DatasValidas(std::initializer_list<DateEdit *> datas)
{
    return DateEdit::checkInputs(datas);
}

void Maiusculas(QLineEdit *campo)
{
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString &texto) {
        // setText moves the cursor to the end, so the position is saved and restored. textEdited
        // fires only on user edits, so this setText does not re-enter the handler.
        const int posicao = campo->cursorPosition();
        campo->setText(texto.toUpper());
        campo->setCursorPosition(posicao);
    });
}

QIcon IconeSituacao(const QColor &cor, bool aberta, bool cancelada)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The edge is grey for an open state and a darker shade of cor otherwise.
    g.setPen(QPen(aberta ? QColor(0x80, 0x80, 0x80) : cor.darker(130), 1.2));
    g.setBrush(cor);
    g.drawEllipse(QRectF(2, 2, 12, 12));
    if (cancelada) {
        g.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        g.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    return QIcon(p);
}
