/*
 * Tests the picture helpers: the EhJPEG and EhPNG signature checks on a stream, CarregaImagemBlob
 * and CarregaImagemCampo filling a QLabel from a record field, and CarregaJpegDeStream filling a
 * pixmap. The helpers in the anonymous namespace encode a 24 x 16 image of one colour in a chosen
 * format, wrap a value in a one-field record named LOGO, and read the centre pixel that a label
 * shows. Each label test starts from a hidden blue picture, so a kept picture, a replaced one and
 * a cleared one each give a different centre colour.
 */
#include "data/uimagem.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

namespace {

QByteArray encoded(const char *format, QColor color)
{
    // The 24 x 16 size is what jpegFromField expects back after decoding.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QSqlRecord blobRecord(const QVariant &value)
{
    // The field is typed QByteArray, so an invalid QVariant makes it a null blob field instead of
    // a field of unknown type.
    QSqlField field(QStringLiteral("LOGO"), QMetaType(QMetaType::QByteArray));
    field.setValue(value);
    QSqlRecord record;
    record.append(field);
    return record;
}

QRgb centre(const QLabel &label)
{
    const QImage image = label.pixmap().toImage();
    // A label without a pixmap yields 0, the "no picture" mark of the data tables. An RGB32 pixel
    // always has alpha 0xFF, so a real picture never reads as 0.
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

class TestUimagem : public QObject
{
    Q_OBJECT

private slots:
    void signatures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<bool>("png");
        // JPEG is recognised by its first two bytes alone, as the "two bytes FF D8" row shows. PNG
        // needs its whole eight-byte signature, so the seven-byte "png cut" row is not PNG.
        QTest::newRow("jpeg") << encoded("JPG", Qt::red) << true << false;
        QTest::newRow("png") << encoded("PNG", Qt::red) << false << true;
        QTest::newRow("bmp") << encoded("BMP", Qt::red) << false << false;
        QTest::newRow("two bytes FF D8") << QByteArray("\xFF\xD8", 2) << true << false;
        QTest::newRow("one byte") << QByteArray("\xFF", 1) << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("png cut") << QByteArray("\x89PNG\r\n\x1A", 7) << false << false;
    }
    void signatures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, jpeg);
        QFETCH(bool, png);
        // Tests chained on one stream, from a position other than the start.
        QByteArray data = "ab" + bytes;
        // The two leading bytes "ab" put the checks at offset 2. Each check must read from the
        // current position and put it back, or the next check in the chain would see the wrong
        // bytes.
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        stream.seek(2);
        QCOMPARE(EhJPEG(stream), jpeg);
        QCOMPARE(stream.pos(), 2);
        QCOMPARE(EhPNG(stream), png);
        QCOMPARE(stream.pos(), 2);
        QCOMPARE(EhJPEG(stream), jpeg);
    }

    void blobPictures_data()
    {
        QTest::addColumn<QSqlRecord>("record");
        QTest::addColumn<QRgb>("shown"); // 0: no picture
        // qRgb(254, 0, 0) only marks the lossy JPEG row; blobPictures checks that row by ranges
        // instead of equality.
        QTest::newRow("jpeg") << blobRecord(encoded("JPG", Qt::red)) << qRgb(254, 0, 0);
        QTest::newRow("png") << blobRecord(encoded("PNG", Qt::red)) << qRgb(255, 0, 0);
        // Other formats leave the previous (blue) picture.
        QTest::newRow("bmp kept out") << blobRecord(encoded("BMP", Qt::red)) << qRgb(0, 0, 255);
        // A null field and an empty record both remove the blue picture, so the centre reads 0.
        QTest::newRow("null field clears") << blobRecord(QVariant()) << QRgb(0);
        QTest::newRow("no row clears") << QSqlRecord() << QRgb(0);
    }
    void blobPictures()
    {
        QFETCH(QSqlRecord, record);
        QFETCH(QRgb, shown);
        QWidget window;
        QLabel image(&window);
        image.setPixmap(QPixmap::fromImage(QImage::fromData(encoded("PNG", Qt::blue))));
        image.hide();
        CarregaImagemBlob(record, QStringLiteral("LOGO"), &image);
        const QRgb got = centre(image);
        // Decoded JPEG red is close to red but not exact, so each channel is checked against a
        // margin.
        if (shown == qRgb(254, 0, 0)) // JPEG is lossy: nearly red
            QVERIFY2(qRed(got) > 240 && qGreen(got) < 16 && qBlue(got) < 16,
                     qPrintable(QString::number(got, 16)));
        else
            QCOMPARE(got, shown);
        // A row with data shows the control, whatever the format.
        const bool hasData = !record.isEmpty() && !record.isNull(0);
        // The label is shown for any non-null field, even BMP where the blue picture stays, and
        // stays hidden when there is nothing to show.
        QCOMPARE(!image.isHidden(), hasData);
    }

    // Any format Qt reads, told by the content; what none reads clears the picture.
    void fieldPicturesAnyFormat_data()
    {
        // A 1 x 1 red GIF (Qt reads GIF but cannot write it).
        const QByteArray gif = QByteArray::fromHex("474946383961010001008000"
                                                   "00ff0000000000"
                                                   "2c00000000010001000002024401003b");
        QTest::addColumn<QSqlRecord>("record");
        QTest::addColumn<QRgb>("shown"); // 0: no picture
        QTest::newRow("png") << blobRecord(encoded("PNG", Qt::red)) << qRgb(255, 0, 0);
        // These bytes are decoded by Qt's own GIF reader, since QImage cannot write GIF to build
        // them.
        QTest::newRow("gif") << blobRecord(gif) << qRgb(255, 0, 0);
        QTest::newRow("bmp") << blobRecord(encoded("BMP", Qt::red)) << qRgb(255, 0, 0);
        QTest::newRow("null blob clears") << blobRecord(QVariant()) << QRgb(0);
        QTest::newRow("no row clears") << QSqlRecord() << QRgb(0);
        // Bytes that no image reader accepts clear the picture and make CarregaImagemCampo return
        // false.
        QTest::newRow("no picture clears") << blobRecord(QByteArray("texto")) << QRgb(0);
    }
    void fieldPicturesAnyFormat()
    {
        QFETCH(QSqlRecord, record);
        QFETCH(QRgb, shown);
        QWidget window;
        QLabel image(&window);
        image.setPixmap(QPixmap::fromImage(QImage::fromData(encoded("PNG", Qt::blue))));
        image.hide();
        // The return value tells whether a picture was loaded, which is the same as expecting a
        // non-zero centre colour.
        QCOMPARE(CarregaImagemCampo(record, QStringLiteral("LOGO"), &image), shown != 0);
        // The alpha byte is masked off so that only the colour is compared.
        QCOMPARE(centre(image) & 0xFFFFFF, shown & 0xFFFFFF);
        QCOMPARE(!image.isHidden(), shown != 0);
    }

    void damagedOrWrongData()
    {
        QLabel image;
        // A blob holding only a JPEG signature and no image data throws instead of leaving the
        // label as it was.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            CarregaImagemBlob(blobRecord(QByteArray("\xFF\xD8", 2)), QStringLiteral("LOGO"),
                              &image));
        // A text field is no blob.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 CarregaImagemBlob(QVariant(QStringLiteral("logo")), &image));
        // Asking for a field name the record does not have (FOTO instead of LOGO) also throws
        // std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 CarregaImagemBlob(blobRecord(QVariant()),
                                                   QStringLiteral("FOTO"), &image));
    }

    void jpegFromField()
    {
        QPixmap picture;
        // The JPEG decoded from the byte array gives back the 24 x 16 size it was encoded with.
        CarregaJpegDeStream(picture, encoded("JPG", Qt::green));
        QCOMPARE(picture.size(), QSize(24, 16));
        QPixmap untouched(3, 3);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 CarregaJpegDeStream(untouched, encoded("PNG", Qt::green)));
        // A rejected PNG leaves the target pixmap at its earlier 3 x 3 size.
        QCOMPARE(untouched.size(), QSize(3, 3));
    }
};

QTEST_MAIN(TestUimagem)
#include "tst_uimagem.moc"
