/*
 * Searches the embedded array for a template and copies a template's bytes into a report.
 * writeTemplate goes by the status its source returns, so any store can stand behind it.
 */
#include "report/template_store.h"

#include <algorithm>

#include "report/embedded_resources.h"
#include "report/report_file.h"

TemplateLookup findEmbeddedTemplate(int id) {
  const EmbeddedTemplate* begin = g_embeddedTemplates;
  const EmbeddedTemplate* end = g_embeddedTemplates + g_embeddedTemplateCount;
  const EmbeddedTemplate* found =
      std::find_if(begin, end, [id](const EmbeddedTemplate& entry) { return entry.id == id; });
  if (found == end) return {};
  return {TemplateLookup::kFound,
          std::string_view(reinterpret_cast<const char*>(found->bytes), found->size)};
}

bool writeTemplate(CReportFile& file, int id, const TemplateSource& source) {
  const TemplateLookup lookup = source(id);
  if (lookup.status == TemplateLookup::kMissing) return false;
  // An unloadable template skips the write but still returns true, which tells it apart from a
  // missing one.
  if (lookup.status == TemplateLookup::kFound) {
    file.writeBytes(lookup.bytes.data(), static_cast<long>(lookup.bytes.size()));
  }
  return true;
}
