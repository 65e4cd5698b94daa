// The JSON writer: its layout (rows and arrays of scalars on one line, the
// rest a member per line), and that what it streams reads back as the
// values handed to it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "report/json_writer.h"

namespace {

using Json = CJsonWriter::Json;

// Lines are collected from one pass of calls on the writer, then compared as a whole string, so
// commas, indents and the final line feed count too.
TEST(JsonWriter, LaysOutRowsAndScalarArraysOnOneLine) {
  const std::string text = collectJson([](CJsonWriter& out) {
    out.beginObject();
    out.member("format", "x");
    out.member("empty", Json::array());
    out.member("labels", Json::array({"01", "02"}));
    // As a member, an object of plain scalars still opens over several lines; passed to element(),
    // a similar one stays on one line.
    out.member("section", Json{{"a", 1}, {"b", nullptr}});
    out.beginArray("rows");
    out.element(Json{{"level", 1}, {"listed", Json::array({"a\"b"})}});
    // An array inside an array is what breaks this row open, and the innermost [1, 2] is on one
    // line again.
    out.element(Json{{"pairs", Json::array({Json::array({1, 2})})}});
    out.element(Json::array({3, "<a>"}));
    out.end();
    // Closed with no element in between, the array must come out as [] on the member's own line.
    out.beginArray("none");
    out.end();
    out.end();
  });
  EXPECT_EQ(text,
            "{\n"
            "  \"format\": \"x\",\n"
            "  \"empty\": [],\n"
            "  \"labels\": [\"01\", \"02\"],\n"
            "  \"section\": {\n"
            "    \"a\": 1,\n"
            "    \"b\": null\n"
            "  },\n"
            "  \"rows\": [\n"
            "    {\"level\": 1, \"listed\": [\"a\\\"b\"]},\n"
            "    {\n"
            "      \"pairs\": [\n"
            "        [1, 2]\n"
            "      ]\n"
            "    },\n"
            "    [3, \"<a>\"]\n"
            "  ],\n"
            "  \"none\": []\n"
            "}\n");
}

TEST(JsonWriter, ReadsBackAsTheValuesWritten) {
  const Json nested = Json::parse(R"({"k": [{"x": [1, {"y": [true, 2.5, "\u00e9"]}]}, [], {}], "e": {}})");
  const std::string text = collectJson([&](CJsonWriter& out) {
    out.beginArray();
    out.element(nested);
    out.beginObject();
    out.member("deep", nested);
    out.end();
    out.end();
  });
  // Parsed values are compared, so layout has no influence here.
  EXPECT_EQ(Json::parse(text), Json::array({nested, Json{{"deep", nested}}}));
}

}  // namespace
