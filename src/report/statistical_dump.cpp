/*
 * Writes a text report of a finished analysis to the log at level 2, one section after another.
 * Figures are read from the analysis as each section is reached, except the gain figures, which
 * are computed once in the structure section and used again for the pattern and for the closing
 * summary. A stream without bytes ends the report after its size line, so the sections below can
 * divide by the stream size. String lists filled by the analysis are released here after use.
 */
#include "report/statistical_dump.h"

#include <string>

#include "analyser/app_logic.h"
#include "base/log.h"
#include "input/input_name.h"
#include "report/gain_figures.h"
#include "report/report_listings.h"
#include "report/text_format.h"

namespace {

// Levels of the depth histogram that the dump shows.
constexpr int32_t kDumpedLevels = 4;

// Formats one text and hands it to the log.
template <class... Args>
void emit(const char* format, const Args&... args) {
  // The formatted string is a temporary that lives until logText returns, so the pointer is valid
  // during the call only.
  logText(2, formatText(format, args...).c_str());
}

// Takes a finished text past formatText, so that nothing in a name or a joined list is read there
// as a format directive.
void emitText(const std::string& text) { logText(2, text.c_str()); }

// "  <a><b>\n" for a list of elements; nothing for an empty one.
template <class List>
void emitElementListing(const List& elements) {
  std::string text = "  ";
  // Null entries are skipped, so a list holding nothing else prints no line, just like an empty
  // one.
  bool any = false;
  for (const CNode* element : elements) {
    if (element == nullptr) continue;
    any = true;
    text += '<';
    // An element without a name shows as "<>" instead of passing null to the string.
    if (element->getName() != nullptr) text += element->getName();
    text += '>';
  }
  if (any) emitText(text + "\n");
}

}  // namespace

// Returns 1 on every path: dump written, cut short for an empty stream, or skipped because level 2
// isn't logged.
int writeStatisticalDump(const CAppLogic& analysis) {
  // Only computes and reads: skipping it changes nothing else.
  if (!isLogged(2)) return 1;
  const int64_t size = analysis.getStreamSize();
  const int64_t elements = analysis.getNbTotalElements();
  const int64_t attributes = analysis.getNbTotalAttributes();

  emit("\n\n\n");
  emit("-------- Statistical dump for (%s)--------\n\n", displayInputName(analysis.getInputName()).c_str());
  emit("Stream size : %ld bytes %s\n", size, analysis.isFullStream() != 0 ? "(full)" : "(portion only)");
  // The size is the divisor of most percentages below, so nothing after this point runs with zero.
  if (size <= 0) {
    emit("\n\n");
    return 1;
  }

  // Line feeds separate lines, so a stream with none is one line and one with three is four lines.
  emit("Nb total lines : %ld\n", analysis.getLineFeeds() + 1);
  emit("Nb total elements : %ld\n", elements);
  emit("Nb total attributes : %ld\n", attributes);
  // The count and the share measure different things: the percentage is of the bytes comments
  // take, not of their number. The CDATA line works the same way.
  emit("Nb total comments : %ld (%.2f%% of overall stream size)\n", analysis.getNbTotalComments(),
       percentOf(analysis.getCommentBytes(), size));
  emit("Nb total CDATA sections : %ld (%.2f%% of overall stream size)\n", analysis.getNbTotalCDataSections(),
       percentOf(analysis.getCDataBytes(), size));
  emit("Nb total P. instructions : %ld\n", analysis.getNbTotalPInstructions());
  emit("Nb total namespaces used : %ld\n", analysis.getNbTotalNamespaces());
  emit("\n");

  // Also keeps the divisor of the level ratios above zero.
  if (elements > 0) {
    const int32_t levels = analysis.getDepthMax();
    emit("-- Depth dump --\n\n");
    emit("Max : %ld\n", levels);
    // The mean is printed one higher than the getter returns it. Such a shift leaves a standard
    // deviation unchanged, so the next line adds nothing.
    emit("Mean : %.2f \n", analysis.getDepthMean() + 1);
    emit("StdDev : %.2f\n", analysis.getDepthStdDev());
    // A document three levels deep shows 3 lines of ratios, one seven levels deep shows 4.
    const int32_t shown = levels < kDumpedLevels ? levels : kDumpedLevels;
    // Indexed by the level itself, counted from 1, so the result must reach index `shown`; entry 0
    // isn't read here.
    const std::vector<std::vector<CElement*>> listed = elementsByLevel(analysis.getRoot(), shown);
    for (int32_t level = 1; level <= shown; ++level) {
      const int64_t count = analysis.getDepthCount(level);
      emit("Ratio of elements of depth %ld : %ld / %ld (%.2f%%)\n", level, count, elements,
           percentOf(count, elements));
      if (count > 0) emitElementListing(listed[static_cast<size_t>(level)]);
    }
  }

  // Structure.
  emit("\n");
  emit("-- Struct-only dump --\n\n");
  // Serves as the printed maximum, as the bound of the loop below and as the range asked of
  // namesByLength, so that each length visited has an entry.
  const int32_t longest = analysis.getNamingMax();
  emit("Min nodename size \t: %ld bytes\n", analysis.getNamingMin());
  emit("Max nodename size \t: %ld bytes\n", longest);
  emit("Mean nodename size \t: %.2f bytes\n", analysis.getNamingMean());
  emit("StdDev nodename size \t: %.2f\n", analysis.getNamingStdDev());
  const CGainFigures gains = computeGainFigures(analysis);
  // The size of the structure, not of the stream: the percentages in the loop below are shares of
  // this total, while the line after the loop relates it to the stream.
  const int64_t total = gains.totalSize;
  const std::vector<std::vector<const char*>> names = namesByLength(analysis.getRoot(), longest);
  // A length no name has still gets its line, with whatever count the analysis returns; only the
  // list of names is left out.
  for (int32_t length = 1; length <= longest; ++length) {
    const int64_t nameBytes = analysis.getNamingBytes(length);
    emit("Occurences of nodenames %ld-byte sized :\t %ld times \t(%ld bytes, %.2f%%)\n", length,
         analysis.getNamingCount(length), nameBytes, percentOf(nameBytes, total));
    const std::vector<const char*>& listed = names[static_cast<size_t>(length)];
    if (!listed.empty()) emitText("   (" + joinTexts(listed, ",") + ")\n");
  }
  emit("\nTotal size of structure : %ld bytes (%.2f%% of stream size)\n", total, percentOf(total, size));
  // Without a reduced size there is no gain to report, and the line is dropped.
  if (gains.reducedSize > 0)
    emit("\n--> Potential gain on overall stream size : %.2f%%\n     obtained with struct size made of reduced "
         "nodename sizes : %ld bytes\n",
         percentOf(gains.namingSaved, size), gains.reducedSize);
  emit("\n\n");

  // Attributes.
  if (analysis.hasAttributesMin())
    emit("Min Nb Attributes per element : %ld\n", analysis.getAttributesMin());
  else
    emit("Min Nb Attributes per element : N/A\n");
  emit("Max Nb Attributes per element : %ld\n", analysis.getAttributesMax());
  emit("Mean Nb Attributes per element : %.2f\n", analysis.getAttributesMean());
  emit("StdDev Nb Attributes per element : %.2f\n", analysis.getAttributesStdDev());
  emit("\n\n");
  // The getter returns a fraction, scaled here: 0.25 prints as 25.00%.
  emit("Attributes disorder ratio : %.2f%%\n", analysis.getAttributesDisorder() * 100);
  emit("\n\n");

  // Patterns.
  emit("-- Pattern dump --\n\n");
  emit("Nb patterns : %ld\n", analysis.getDistinctPatterns());
  // Details make sense only for a single pattern; with none or several, the count above is all
  // this section prints.
  if (analysis.getDistinctPatterns() == 1) {
    emit("Pattern : (%ld occurences)\n", analysis.getPatternOccurences());
    analysis.dumpPattern(analysis.getRoot(), 0);
    emit("\nPattern height : %ld lines\n", analysis.getPatternHeight());
    const int64_t patternSize = analysis.getPatternSize();
    const int64_t flattened = analysis.getPatternFlattenSize();
    // The percentage printed is what flattening saves, not what remains: from 200 bytes to 150 it
    // reads 25.00%. It is relative to the pattern's own size, whereas the gain line below takes
    // gains.patternSaved relative to the stream.
    const int64_t saved = patternSize - flattened;
    emit("Pattern size : %ld bytes\n", patternSize);
    emit("Flatten Pattern size : %ld bytes (%.2f%%)\n", flattened, percentOf(saved, patternSize));
    if (gains.patternSaved > 0)
      emit("\n--> Potential gain on overall stream size : %.2f%% obtained with flatten patterns\n",
           percentOf(gains.patternSaved, size));
    else
      emit("\n--> No potential gain by flattening patterns\n");
  }
  emit("\n\n");

  // Indentation.
  const int64_t indentation = analysis.getIndentation();
  emit("-- Indentation dump --\n\n");
  emit("Indentation size : %ld bytes (%.2f%% of stream size)\n", indentation, percentOf(indentation, size));
  // The same share as the line above, since dropping the indentation saves all of its bytes.
  emit("\n--> Potential gain on overall stream size : %.2f%% obtained without indentation\n",
       percentOf(indentation, size));
  emit("\n\n");

  // White spaces between attributes.
  const int64_t spacing = analysis.getAttributeSpacing();
  emit("-- White spaces dump --\n\n");
  // Significant means more than one percent, in whole bytes: for a size of 250 the limit is 2, so
  // 3 bytes are reported. Under 100 bytes the limit is 0 and a single byte is enough.
  if (spacing > size / 100)
    emit("Nb multiples spaces between attributes : %ld bytes (%.2f%% of stream size)\n", spacing,
         percentOf(spacing, size));
  else
    emit("Nb multiples spaces between attributes : not significant\n");
  emit("\n\n");

  // Content: empty tags.
  emit("-- Content dump --\n\n");
  const int64_t emptyElements = analysis.getNbEmptyElements();
  emit("Nb empty element tags in struct : %ld\n", emptyElements);
  // The list is requested only when there is something to show.
  if (emptyElements > 0) {
    CNodeList list;
    analysis.listEmptyElements(list);
    emitElementListing(list);
  }
  // Without any start tag the share has no divisor; it reads 0.00%.
  const int64_t emptyElementTags = analysis.getEmptyElementOccurences();
  emit("Ratio of empty element tags in whole stream : %ld / %ld (%.2f%%)\n", emptyElementTags, elements,
       elements != 0 ? percentOf(emptyElementTags, elements) : 0.0);
  emit("\n");
  const int64_t emptyAttributes = analysis.getNbEmptyAttributes();
  emit("Nb empty attribute tags in struct : %ld\n", emptyAttributes);
  if (emptyAttributes > 0) {
    CNodeList list;
    analysis.listEmptyAttributes(list);
    std::vector<const char*> listed;
    // A null entry is left out, but an attribute without a name stays as an empty text, so
    // joinTexts gets no null pointer.
    for (const CNode* attribute : list)
      if (attribute != nullptr) listed.push_back(attribute->getName() != nullptr ? attribute->getName() : "");
    if (!listed.empty()) emitText("   (" + joinTexts(listed, ",") + ")\n");
  }
  // Without attributes the ratio has no divisor and its line is left out, unlike the one for
  // elements, which prints 0.00%.
  if (attributes > 0) {
    const int64_t emptyAttributeTags = analysis.getEmptyAttributeOccurences();
    emit("Ratio of empty attribute tags in whole stream : %ld / %ld (%.2f%%)\n", emptyAttributeTags, attributes,
         percentOf(emptyAttributeTags, attributes));
  }
  emit("\n\n");

  // Content sizes and duplication.
  if (analysis.hasContentMin())
    emit("Min content size : %ld bytes\n", analysis.getContentMin());
  else
    emit("Min content size : N/A\n");
  emit("Max content size : %ld bytes\n", analysis.getContentMax());
  emit("Mean content size : %.2f bytes\n", analysis.getContentMean());
  emit("\n\n");
  // Turned into percent before use, because the threshold below is in percent: a ratio of 0.42
  // becomes 42 and passes it.
  const double highest = analysis.getContentDuplicationMax() * 100;
  // The verdict is asked for with this percentage, not with the fraction.
  const double mean = analysis.getContentDuplicationMean() * 100;
  emit("Max content duplication ratio : %.2f%%\n", highest);
  emit("Mean content duplication ratio : %.2f%% %s\n", mean, analysis.getCorrelationVerdict(mean));
  emit("StdDev content duplication : %.2f\n", analysis.getContentDuplicationStdDev() * 100);
  // Exactly 30 doesn't pass. The values are fetched only in this case, and just the first one is
  // printed.
  if (highest > 30) {
    CStringList values;
    analysis.getTopmostDuplicatedContent(values);
    if (values.size > 0 && values.data[0] != nullptr)
      emit("Topmost duplicated content : \"%s\"\n", values.data[0]->str());
    // Stands outside the test above, so that the list is released even when no value was printed.
    destroyStringList(values);
  }
  emit("\n\n");

  const double parts = analysis.getContentMultipleParts() * 100;
  emit("Multiple part values ratio : %.2f%% %s\n", parts, analysis.getMultiPartVerdict(parts));
  emit("\n\n");

  // Namespaces.
  CStringList prefixes;
  analysis.listNamespaces(prefixes);
  // The number of prefixes decides the form of this section, not the ratio.
  if (prefixes.size == 0) {
    emit("Use of namespaces : none\n");
  } else {
    emit("Use of namespaces ratio : %.2f%% (fraction of elements and attributes that use namespaces)\n",
         analysis.getNamespacesRatio() * 100);
    emit("List of namespaces :\n");
    emitText("  " + joinPrefixes(prefixes, ","));
  }
  // Placed after both branches, so that the list is released whether or not it held prefixes.
  destroyStringList(prefixes);
  emit("\n\n");

  // The three gains added up: names, patterns and indentation.
  const int64_t gained = gains.cumulated;
  const int64_t newSize = gains.newSize;
  // Old size over new, so 1000 bytes reduced to 400 gives 2.5. A new size of zero or less would
  // make the quotient meaningless, hence the text in its place.
  const std::string factor =
      newSize > 0 ? formatText("%.1f", static_cast<double>(size) / static_cast<double>(newSize)) : "N/A";
  emit("\n--> CUMULATED GAIN ON OVERALL STREAM SIZE : %.2f%% (a factor of x %s, which is %ld bytes instead of %ld "
       "bytes)\n      obtained with reduced node sizes\n      and flatten patterns\n      and no indentation\n",
       percentOf(gained, size), factor, newSize, size);

  emit("\n\n");
  return 1;
}
