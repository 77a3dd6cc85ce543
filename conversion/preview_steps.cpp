/*
 * Runs the conversion's own steps with adjusted options for a preview. The constructor settles
 * those options once, and the const methods then pass the same copy to the size planning, the
 * still transform and the animation conversion. No method changes the object afterwards.
 */
#include "preview_steps.h"

#include "animation_conversion.h"
#include "metadata_transfer.h"
#include "output_naming.h"
#include "source_file.h"
#include "text_compare.h"

PreviewSteps::PreviewSteps(const ConversionOptions& options) : m_options(options) {
  // Cleared here although ApplyToStill also passes a rule for it, since DecodeSize and
  // ConvertAnimation pass only the options.
  m_options.bDontEnlarge = false;
  m_options.bSharpen = false;
  if (options.pStampFont) {
    m_font = *options.pStampFont;
    // Points at this object's own font, so the caller's need not outlive it.
    m_options.pStampFont = &m_font;
  }
}

bool PreviewSteps::KeepsAnimation() const {
  return m_options.szFormat.empty() || text::EqualsIgnoringCase(m_options.szFormat, "gif") ||
         text::EqualsIgnoringCase(m_options.szFormat, "webp");
}

PixelSize PreviewSteps::DecodeSize(const ImageHeader& header) const {
  return ShrinkOnLoadSize(header, m_options);
}

void PreviewSteps::ApplyToStill(CxImage& image, const std::string& path) const {
  // The full size of the picture as loaded, whatever size the decoder delivered.
  const PixelSize fullSize{static_cast<int32_t>(image.GetOriginalWidth()),
                           static_cast<int32_t>(image.GetOriginalHeight())};
  MatchOutputColours(image, OutputFormatType(m_options, SourceFile(path)));
  bool failed = false;
  TransformImage(image, m_options, EnlargeRule::IgnoreDontEnlarge, fullSize, failed);
}

AnimationResult PreviewSteps::ConvertAnimation(const std::string& path, uint32_t sourceType,
                                               int32_t frameCount) const {
  return ConvertAnimationFile(path, sourceType, OutputFormatType(m_options, SourceFile(path)),
                              m_options, frameCount);
}
