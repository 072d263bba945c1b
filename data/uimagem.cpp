/*
 * Loads pictures from database blob fields into image labels. The QVariant overloads do the work,
 * and the record and query overloads find the field by name and pass its value down.
 * CarregaImagemBlob takes only byte-array values and checks the signature without consuming the
 * buffer. CarregaImagemCampo lets QPixmap detect any format it reads and reports failure instead
 * of throwing on bad data.
 */
#include "data/uimagem.h"

#include <QBuffer>
#include <QLabel>
#include <QPixmap>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace {

// A stream shorter than the signature returns fewer bytes, so the comparison fails rather than
// throwing.
bool ComecaCom(QIODevice &stream, const QByteArray &assinatura)
{
    // peek() reads without moving the position.
    return stream.peek(assinatura.size()) == assinatura;
}

// Only a value already holding bytes passes; a string or number from another kind of column throws
// instead of being converted.
QByteArray BytesDoBlob(const QVariant &campo)
{
    if (campo.typeId() != QMetaType::QByteArray)
        throw std::runtime_error("Invalid type-cast");
    return campo.toByteArray();
}

} // namespace

bool EhJPEG(QIODevice &stream)
{
    return ComecaCom(stream, QByteArray("\xFF\xD8", 2));
}

bool EhPNG(QIODevice &stream)
{
    return ComecaCom(stream, QByteArray("\x89PNG\r\n\x1A\n", 8));
}

void CarregaImagemBlob(const QVariant &campo, QLabel *imagem)
{
    if (!campo.isValid() || campo.isNull()) {
        imagem->clear();
        return;
    }
    QByteArray bytes = BytesDoBlob(campo);
    // The buffer works on `bytes` itself, so `bytes` must outlive `stream`; both are locals of
    // this call.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    if (imagem->isHidden())
        imagem->setVisible(true);
    if (EhJPEG(stream) || EhPNG(stream)) {
        QPixmap figura;
        if (!figura.loadFromData(bytes))
            throw std::runtime_error("Erro ao carregar a imagem: dados inválidos");
        imagem->setPixmap(figura);
    }
}

void CarregaImagemBlob(const QSqlRecord &registro, const QString &nomeCampo, QLabel *imagem)
{
    if (registro.isEmpty()) {
        imagem->clear();
        return;
    }
    const int indice = registro.indexOf(nomeCampo);
    if (indice < 0)
        throw std::runtime_error(
            QStringLiteral("Campo não encontrado: %1").arg(nomeCampo).toStdString());
    const QSqlField campo = registro.field(indice);
    // A null field becomes an invalid QVariant, so the value overload takes its clearing branch
    // before the type check is reached.
    CarregaImagemBlob(campo.isNull() ? QVariant() : campo.value(), imagem);
}

void CarregaImagemBlob(const QSqlQuery &consulta, const QString &nomeCampo, QLabel *imagem)
{
    CarregaImagemBlob(consulta.isValid() ? consulta.record() : QSqlRecord(), nomeCampo, imagem);
}

bool CarregaImagemCampo(const QVariant &campo, QLabel *imagem)
{
    QPixmap figura;
    // Any of the three failures clears the label and returns false; loadFromData guesses the
    // format from the data itself.
    if (!campo.isValid() || campo.isNull() || !figura.loadFromData(campo.toByteArray())) {
        imagem->clear();
        return false;
    }
    imagem->setPixmap(figura);
    imagem->setVisible(true);
    return true;
}

bool CarregaImagemCampo(const QSqlRecord &registro, const QString &nomeCampo, QLabel *imagem)
{
    if (registro.isEmpty()) {
        imagem->clear();
        return false;
    }
    const int indice = registro.indexOf(nomeCampo);
    if (indice < 0)
        throw std::runtime_error(
            QStringLiteral("Campo não encontrado: %1").arg(nomeCampo).toStdString());
    const QSqlField campo = registro.field(indice);
    return CarregaImagemCampo(campo.isNull() ? QVariant() : campo.value(), imagem);
}

void CarregaJpegDeStream(QPixmap &imagem, const QVariant &campo)
{
    const QByteArray bytes = BytesDoBlob(campo);
    QPixmap jpeg;
    if (!jpeg.loadFromData(bytes, "JPEG"))
        throw std::runtime_error("Erro ao carregar a imagem JPEG: dados inválidos");
    imagem = jpeg;
}
