// The report templates and the string table as compiled into the program.
// The definitions are generated at build time by cmake/embed_templates.cmake
// from the files under src/report/templates; nothing here is read from disk.
#pragma once

#include <cstddef>

struct EmbeddedTemplate {
  int id;                      // the template id, from the file name <id>.html
  const unsigned char* bytes;  // the file's bytes, not terminated
  std::size_t size;            // their number
};

// Every embedded template, followed by an end entry with id 0.
extern const EmbeddedTemplate g_embeddedTemplates[];
extern const std::size_t g_embeddedTemplateCount;

// The bytes of templates/strings.txt, not terminated.
extern const unsigned char* const g_embeddedStringTable;
extern const std::size_t g_embeddedStringTableSize;
