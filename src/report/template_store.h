// The report's HTML templates, looked up by numeric id, and writing one of
// them into a report.
#pragma once

#include <functional>
#include <string_view>

class CReportFile;

// What a lookup of template n gives: the template is missing, it exists but
// cannot be loaded, or it is found with its bytes (owned by the store, valid
// for the whole run, not terminated).
struct TemplateLookup {
  enum Status { kMissing, kUnloadable, kFound };
  Status status = kMissing;
  std::string_view bytes;
};

// A template store. The report writer takes one so that tests can hide a
// template or make one unloadable; the program uses the embedded store.
using TemplateSource = std::function<TemplateLookup(int id)>;

// The templates compiled into the program (kMissing for an unknown id).
TemplateLookup findEmbeddedTemplate(int id);

// Writes template `id` of `source` into the file byte for byte. Returns
// false when the template is missing (nothing is written); true when it was
// found, whether or not it could be loaded (an unloadable one writes nothing).
bool writeTemplate(CReportFile& file, int id, const TemplateSource& source = findEmbeddedTemplate);
