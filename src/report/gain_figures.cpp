/*
 * Combines the analyser's size counters into savings and the size left after them.
 */
#include "report/gain_figures.h"

#include "analyser/app_logic.h"

CGainFigures computeGainFigures(const CAppLogic& analyser) {
  CGainFigures gains;
  gains.totalSize = analyser.getNamingTotalSize();
  if (gains.totalSize == 0) gains.totalSize = 1;
  gains.reducedSize = analyser.getReducedNameSize();
  gains.namingSaved = gains.totalSize - gains.reducedSize;
  // With any other number of patterns, patternSaved keeps its initial 0. Ten occurrences of 50
  // bytes flattened to 30 save 200.
  if (analyser.getDistinctPatterns() == 1)
    gains.patternSaved =
        patternGain(analyser.getPatternOccurences(), analyser.getPatternSize(), analyser.getPatternFlattenSize());
  gains.indentation = analyser.getIndentation();
  gains.cumulated = gains.namingSaved + gains.patternSaved + gains.indentation;
  gains.newSize = analyser.getStreamSize() - gains.cumulated;
  return gains;
}
