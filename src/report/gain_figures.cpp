#include "report/gain_figures.h"

#include "analyser/app_logic.h"

CGainFigures computeGainFigures(const CAppLogic& analyser) {
  CGainFigures gains;
  gains.totalSize = analyser.getNamingTotalSize();
  if (gains.totalSize == 0) gains.totalSize = 1;
  int32_t index = 0;
  analyser.computeReducedSize(analyser.getRoot(), index, gains.reducedSize);
  const int64_t namingSaved = static_cast<int64_t>(gains.totalSize) - gains.reducedSize;
  gains.namingSaved = static_cast<int32_t>(namingSaved);
  if (analyser.getDistinctPatterns() == 1) {
    const int64_t saved = static_cast<int64_t>(analyser.getPatternSize()) - analyser.getPatternFlattenSize();
    gains.patternSaved = static_cast<int32_t>(analyser.getPatternOccurences() * saved);
  }
  gains.indentation = analyser.getIndentation();
  gains.cumulated = static_cast<int32_t>(namingSaved + gains.patternSaved + gains.indentation);
  gains.newSize = static_cast<int32_t>(static_cast<int64_t>(analyser.getStreamSize()) - gains.cumulated);
  return gains;
}
