#ifndef TESTS_SUPPORT_SAMPLE_FILES_H
#define TESTS_SUPPORT_SAMPLE_FILES_H

// Input files of the conversions built from readable descriptions, shared
// by the in-process conversion tests and the end-to-end tests: the three
// binary tables, names files, and one small object database with its names
// file and its XML form.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "converters/name_hash.h"
#include "support/bytes.h"

namespace testing_support {

// Lines, each ended with CR LF, as the text outputs end them.
inline std::string Crlf(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

// A material of a material table: its name hash and its ids.
struct Material {
    uint32_t hash;
    std::vector<uint32_t> ids;
};

// A binary material table as the writer lays it out (matpal count = largest
// id + 1), with its cloth and ponytail pairs.
inline std::string MtlBytes(const std::vector<Material> &materials,
                            const std::vector<std::pair<uint32_t, uint32_t>> &cloth = {},
                            const std::vector<std::pair<uint32_t, uint32_t>> &ponytails = {})
{
    uint32_t largest = 0;
    for (const Material &m : materials)
        for (uint32_t id : m.ids)
            largest = id > largest ? id : largest;
    std::vector<uint32_t> words = {uint32_t(materials.size()), largest + 1, uint32_t(cloth.size()),
                                   uint32_t(ponytails.size())};
    for (const Material &m : materials) {
        words.push_back(m.hash);
        words.push_back(uint32_t(m.ids.size()));
        words.insert(words.end(), m.ids.begin(), m.ids.end());
    }
    for (const auto *pairs : {&cloth, &ponytails})
        for (const auto &p : *pairs) {
            words.push_back(p.first);
            words.push_back(p.second);
        }
    return U32s(words);
}

// A binary texture-id table: (texture index, name hash) per entry.
inline std::string KtidBytes(const std::vector<std::pair<uint32_t, uint32_t>> &entries)
{
    std::string bytes;
    for (const auto &entry : entries)
        bytes += U32(entry.first) + U32(entry.second);
    return bytes;
}

// An object-id file: the header word, then (object id, name hash, third
// word) per entry.
inline std::string OidBytes(const std::vector<std::vector<uint32_t>> &entries, uint32_t header = 0x12345678)
{
    std::string bytes = U32(header);
    for (const std::vector<uint32_t> &entry : entries)
        bytes += U32s(entry);
    return bytes;
}

// A binary names file ("master.bin"): the count, then each hash and its
// name with a NUL.
inline std::string NamesFile(const std::vector<std::pair<uint32_t, std::string>> &entries)
{
    std::string bytes = U32(uint32_t(entries.size()));
    for (const auto &entry : entries)
        bytes += U32(entry.first) + entry.second + '\0';
    return bytes;
}

// An object database of objects with byte columns only: per object its name
// hash and its columns, each a name hash and its bytes. Version 1, platform
// 10, name_file 0; objects of type 0 and version 0.
struct ByteColumnsObject {
    uint32_t name;
    std::vector<std::pair<uint32_t, std::string>> columns;
};
inline std::string ByteColumnsDatabase(const std::vector<ByteColumnsObject> &objects)
{
    std::string body;
    for (const ByteColumnsObject &object : objects) {
        std::string record = "IDOK" + std::string("0000") + U32(0) + U32(object.name) + U32(0) +
                             U32(uint32_t(object.columns.size()));
        for (const auto &column : object.columns)
            record += U32(1) + U32(uint32_t(column.second.size())) + U32(column.first);
        for (const auto &column : object.columns)
            record += column.second;
        SetU32(record, 8, uint32_t(record.size()));
        record += std::string((4 - record.size() % 4) % 4, '\0');
        body += record;
    }
    return "_DOK" + std::string("1000") + U32(28) + U32(10) + U32(uint32_t(objects.size())) + U32(0) +
           U32(uint32_t(28 + body.size())) + body;
}

// The sample object database: three records in canonical form, an unknown
// object (name 5), a parent entry ("Zed") and an object ("Weapon") with a
// column in every byte form, one of them a 200-byte blob.
namespace sample_db {

const uint32_t kWeapon = name_hash("Weapon");
const uint32_t kZed = name_hash("Zed");
const uint32_t kListColumn = 0x4D269345;
// The blob column's bytes and its file beside the XML file "db.kidsobjdb.xml".
const std::string kBlob(200, '\x07');
const std::string kBlobFile = "db/Weapon_0x00000010.bin";

// The names file that names every hash of the database.
inline std::string MasterBin()
{
    return NamesFile({{kWeapon, "Weapon"},
                      {name_hash("CWeaponType"), "CWeaponType"},
                      {name_hash("Damage"), "Damage"},
                      {name_hash("Title"), "Title"},
                      {name_hash("Model"), "Model"},
                      {0xE876B7F0, "default.g1n"},
                      {kZed, "Zed"}});
}

// The three records (unknown, Zed, Weapon), each padded to 4 bytes.
inline std::vector<std::string> Records()
{
    std::string unknown = "IDOK" + std::string("0000") + U32(24) + U32(5) + U32(2) + U32(0);
    std::string parent = "RDOK" + std::string("1000") + U32(28) + U32(kZed) + U32(1) + U32(kWeapon) + U32(0);
    std::string weapon = "IDOK" + std::string("3000") + U32(0) + U32(kWeapon) +
                         U32(name_hash("CWeaponType")) + U32(6) + U32(4) + U32(2) + U32(name_hash("Damage")) +
                         U32(1) + U32(6) + U32(name_hash("Title")) + U32(1) + U32(4) + U32(kListColumn) +
                         U32(1) + U32(200) + U32(0x10) + U32(5) + U32(1) + U32(name_hash("Model")) + U32(1) +
                         U32(2) + U32(0x11) + U32(5) + U32(0xFFFFFFFF) + std::string("Sword\0", 6) +
                         std::string("a\0b\0", 4) + kBlob + U32(0xE876B7F0) + "\x01\x02";
    SetU32(weapon, 8, uint32_t(weapon.size()));
    weapon += std::string((4 - weapon.size() % 4) % 4, '\0');
    return {unknown, parent, weapon};
}

// The database with its records in the order given (indices into Records()).
inline std::string Database(const std::vector<int> &order = {0, 1, 2})
{
    const std::vector<std::string> records = Records();
    std::string body;
    for (int i : order)
        body += records[size_t(i)];
    return "_DOK" + std::string("2000") + U32(28) + U32(10) + U32(3) + U32(0x1234) +
           U32(uint32_t(28 + body.size())) + body;
}

// The XML form: its head, one element per record and its tail. With names,
// every hash shows as the names file's name; without, as "0x" and eight
// hexadecimal digits.
const std::string kHead = Crlf({"<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
                                "<KidsObjDB version=\"2\" platform=\"10\" name_file=\"0x00001234\">"});
const std::string kTail = Crlf({"</KidsObjDB>"});
const std::string kUnknownXml =
    Crlf({"    <Object version=\"0\" name=\"0x00000005\" type=\"0x00000002\" />"});

inline std::string ZedXml(bool names = true)
{
    const std::string zed = names ? "Zed" : Hex32(kZed);
    const std::string weapon = names ? "Weapon" : Hex32(kWeapon);
    return Crlf({"    <Object version=\"1\" name=\"" + zed +
                 "\" parent_object_file=\"0x00000001\" parent_object=\"" + weapon + "\" />"});
}

inline std::string WeaponXml(bool names = true)
{
    auto text = [names](const char *name) { return names ? std::string(name) : Hex32(name_hash(name)); };
    return Crlf(
        {"    <Object version=\"3\" name=\"" + text("Weapon") + "\" type=\"" + text("CWeaponType") + "\">",
         "        <Column name=\"" + text("Damage") + "\" type=\"int32\">",
         "            <Row value=\"5\" />",
         "            <Row value=\"-1\" />",
         "        </Column>",
         "        <Column name=\"" + text("Title") + "\" type=\"uint8\">",
         "            <Rows value=\"Sword\" />",
         "        </Column>",
         "        <Column name=\"0x4d269345\" type=\"uint8\">",
         "            <Rows multi_str=\"a, b\" />",
         "        </Column>",
         "        <Column name=\"0x00000010\" type=\"uint8\">",
         "            <Rows binary=\"" + text("Weapon") + "_0x00000010.bin\" />",
         "        </Column>",
         "        <Column name=\"" + text("Model") + "\" type=\"uint32\">",
         "            <Row value=\"" + (names ? std::string("default.g1n") : Hex32(0xE876B7F0)) + "\" />",
         "        </Column>",
         "        <Column name=\"0x00000011\" type=\"uint8\">",
         "            <Row value=\"0x01\" />",
         "            <Row value=\"0x02\" />",
         "        </Column>",
         "    </Object>"});
}

// The whole XML file of Database(), records in file order.
inline std::string Xml(bool names = true)
{
    return kHead + kUnknownXml + ZedXml(names) + WeaponXml(names) + kTail;
}

} // namespace sample_db

} // namespace testing_support

#endif // TESTS_SUPPORT_SAMPLE_FILES_H
