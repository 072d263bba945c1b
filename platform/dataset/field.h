#pragma once

#include <QMetaType>
#include <QString>
#include <Qt>

class QSqlField;

// The kinds of values a dataset field holds, as the old datasets knew them.
enum class FieldType {
    Unknown,
    String,
    FixedChar,
    WideString,
    SmallInt,
    Integer,
    Word,
    LargeInt,
    Boolean,
    Float,
    Currency,
    Bcd,
    FmtBcd,
    Date,
    Time,
    DateTime,
    TimeStamp,
    Memo,
    Blob,
    AutoInc,
};

enum class FieldKind { Data, Calculated, Lookup };

struct Field {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;      // characters of text fields
    int precision = 0; // digits of fixed-decimal fields
    FieldKind kind = FieldKind::Data;
    bool fixedLength = false;
    bool readOnly = false;
    QString displayLabel;
    QString displayFormat; // number mask such as "#,##0.00"
    QString editFormat;
};

namespace FieldTypes
{
bool isText(FieldType type);
bool isInteger(FieldType type);
bool isDecimal(FieldType type); // float, currency and fixed-decimal
bool isNumeric(FieldType type);
bool isDate(FieldType type); // date, time and date-time
// The field type of a column a query returned.
FieldType fromSqlField(const QSqlField &field);
QMetaType metaType(FieldType type);
} // namespace FieldTypes
