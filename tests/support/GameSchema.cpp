/*
 * Fills protobuf messages by field name against a schema imported at run time. A schema is loaded
 * first, messages are made from it, and rows appended to them are filled through the same setter
 * as the message itself.
 */
#include "support/GameSchema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace rarov::test {

std::unique_ptr<ProtoSchema> loadGameSchema(std::string* error) {
    auto schema = std::make_unique<ProtoSchema>();
    // The reason is written only on failure, and error may be null.
    if (auto imported = schema->import(RAROV_TEST_RES_DIR, "rarov_net.proto"); !imported) {
        if (error) *error = imported.error().reason;
        return nullptr;
    }
    return schema;
}

std::unique_ptr<pb::Message> newGameMessage(const ProtoSchema& schema, const std::string& shortName) {
    return schema.newMessage("rarov.net.proto." + shortName);
}

void setFields(pb::Message& msg, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        bool ok = true;
        if (auto* i = std::get_if<std::int64_t>(&f.value)) {
            ok = pb::setInt(msg, f.name, *i);
        } else if (auto* d = std::get_if<double>(&f.value)) {
            ok = pb::setDouble(msg, f.name, *d);
        } else if (auto* s = std::get_if<std::string>(&f.value)) {
            ok = pb::setString(msg, f.name, *s);
        } else {
            // After one failed append, ok short-circuits the rest, so a bad name is reported once
            // and not per element.
            for (std::int64_t v : std::get<std::vector<std::int64_t>>(f.value)) ok = ok && pb::addInt(msg, f.name, v);
        }
        // This records a failure without leaving the loop, so one run lists every bad field.
        if (!ok) ADD_FAILURE() << msg.GetTypeName() << " has no field " << f.name << " of that kind";
    }
}

pb::Message& addRow(pb::Message& msg, const char* repeatedField, std::initializer_list<Field> fields) {
    pb::Message* row = pb::addMessage(msg, repeatedField);
    // A reference is returned, so a missing row cannot be reported as null.
    if (!row) throw std::invalid_argument(msg.GetTypeName() + " has no repeated message field " + repeatedField);
    setFields(*row, fields);
    return *row;
}

}  // namespace rarov::test
