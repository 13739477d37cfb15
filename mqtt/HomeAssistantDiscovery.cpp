/*
 * Builds one Home Assistant MQTT discovery message for each field of the field table: a compact
 * JSON config on a topic under homeassistant/sensor/vornak, named by the field's archive column.
 * Every sensor reads its value from the one PREFIX/state object, under the field's caption as key,
 * and carries the same device object, so Home Assistant groups them all under that device.
 */
#include "mqtt/HomeAssistantDiscovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/FieldColumns.h"
#include "core/FieldTable.h"

namespace {

// The field table's units as Home Assistant knows them, with their device classes.
struct HomeAssistantUnit {
    QString unit;
    QString deviceClass;
};

// V and mA keep their text and get voltage and current. C is written with a degree sign and gets
// temperature. Any other unit stays as given, with no class.
HomeAssistantUnit unitOf(const QString& unit)
{
    if (unit == QLatin1String("V"))
        return {unit, QStringLiteral("voltage")};
    if (unit == QLatin1String("mA"))
        return {unit, QStringLiteral("current")};
    if (unit == QLatin1String("C"))
        return {QStringLiteral("\u00b0C"), QStringLiteral("temperature")};
    return {unit, {}};
}

} // namespace

std::vector<DiscoveryMessage> HomeAssistantDiscovery(const QString& prefix)
{
    std::vector<DiscoveryMessage> messages;
    const QJsonObject device{{"identifiers", QJsonArray{QStringLiteral("vornak")}}, {"name", QStringLiteral("VORNAK")},
                             {"model", QStringLiteral("VORNAK beacon")}};
    for (int field = 0; field < FIELD_COUNT; ++field) {
        const QString& column = FieldColumns().at(static_cast<std::size_t>(field));
        QString caption = FieldCaption(field);
        // The braced list is built in order, so name takes the caption before replace escapes its
        // single quotes in place for the template's quoted key.
        QJsonObject config{{"name", caption},
                           {"unique_id", QStringLiteral("vornak_") + column},
                           {"object_id", QStringLiteral("vornak_") + column},
                           {"state_topic", prefix + QStringLiteral("/state")},
                           {"value_template", QStringLiteral("{{ value_json['%1'] }}").arg(caption.replace(u'\'', QStringLiteral("\\'")))},
                           {"availability_topic", prefix + QStringLiteral("/status")},
                           {"device", device}};
        const HomeAssistantUnit unit = unitOf(FieldUnit(field));
        // A field with no unit gets neither a unit nor a state class.
        if (!unit.unit.isEmpty()) {
            config.insert(QStringLiteral("unit_of_measurement"), unit.unit);
            config.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
        }
        if (!unit.deviceClass.isEmpty())
            config.insert(QStringLiteral("device_class"), unit.deviceClass);
        messages.push_back({QStringLiteral("homeassistant/sensor/vornak/%1/config").arg(column),
                            QJsonDocument(config).toJson(QJsonDocument::Compact)});
    }
    return messages;
}
