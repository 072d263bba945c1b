#pragma once

#include <QString>
#include <QVariant>

class QIODevice;
class QLabel;
class QPixmap;
class QSqlQuery;
class QSqlRecord;

// Pictures kept in blob columns (company logo, contact photos).

// The stream, from its current position, starts with FF D8; the position is kept.
bool EhJPEG(QIODevice &stream);
// The stream, from its current position, starts with the PNG signature; the position is kept.
bool EhPNG(QIODevice &stream);

// Shows the JPEG or PNG picture of a blob field in the image control. A null field, or no
// row (an empty record), clears the picture; other formats leave it as it was. Throws when
// the field is no blob or the data are damaged.
void CarregaImagemBlob(const QVariant &campo, QLabel *imagem);
void CarregaImagemBlob(const QSqlRecord &registro, const QString &nomeCampo, QLabel *imagem);
// The query's current row; a query on no row counts as an empty dataset.
void CarregaImagemBlob(const QSqlQuery &consulta, const QString &nomeCampo, QLabel *imagem);

// Shows the picture of a blob field in any format Qt reads, recognised from its content, and
// makes the control visible; answers whether a picture shows. No row (an empty record), a
// null field or data no format reads clear the picture.
bool CarregaImagemCampo(const QVariant &campo, QLabel *imagem);
bool CarregaImagemCampo(const QSqlRecord &registro, const QString &nomeCampo, QLabel *imagem);

// Loads the field as a JPEG picture; throws when it is not one.
void CarregaJpegDeStream(QPixmap &imagem, const QVariant &campo);
