// The merge of one group of 8-bit exposures into an HDR image: response choice,
// weighting tables, optional noise reduction and alignment, weighted mean of irradiances.
#pragma once
#include <vector>

#include "core/hdr_image.h"
#include "hdr/exposure_planes.h"
#include "hdr/hdr_questions.h"
#include "hdr/progress.h"
#include "hdr/response_tables.h"
#include "hdr/weight_tables.h"

/// Shown when an exposure's size or channel count differs from the result's.
extern const char* const k_message_size_mismatch;
/// Shown when a relative exposure is zero, negative or not finite.
extern const char* const k_message_bad_exposure;

/// Exposures averaged in noise reduction: the exposure itself and up to five brighter ones.
constexpr int k_noise_window = 6;

/// Aligns the exposures in place (their content translated, uncovered pixels filled), sets
/// shifts to the translations applied and uncompared to the pairs i (exposures i and i + 1)
/// it could not compare; returns 0, or -1 when the user cancelled.
using Align_exposures_fn = int (*)(std::vector<Exposure_planes>& exposures, Progress& progress,
                                   std::vector<int>& uncompared, Exposure_shifts& shifts);

/// What the HDR dialog keeps between assemblies: the responses, the weighting tables
/// (refilled by every assembly) and the noise taper (fixed).
struct Assembly_state {
  Response_state response;
  Weight_tables weights;
  Taper_table taper = make_taper_table();
};

/// The dialog's settings for one assembly.
struct Assembly_settings {
  /// "Camera Response:" value; the response questions may change it (copy it back).
  int response_choice = k_response_srgb;
  bool reduce_noise = false;
  bool align = false;
  /// Recovery and the store; null until they exist (then only sRGB and linear work).
  Camera_response_source* camera_source = nullptr;
  /// The alignment; with a null hook "align" does nothing.
  Align_exposures_fn align_exposures = nullptr;
  /// Set by the assembly: the pairs the alignment could not compare (none without it).
  std::vector<int> uncompared_pairs;
};

/// Merges the exposures (ascending relative exposure exposure_times[m] > 0) into result,
/// which must be width x height x 1 x 3 like every exposure (3 channels each).
/// Throws Refusal with k_message_size_mismatch or k_message_bad_exposure for a group it
/// cannot merge. Returns 0, or -1 when there is no exposure (or not one time for each),
/// the response question (asked through questions) was cancelled or the user pressed
/// "Cancel" (the result then holds partial values and the exposures may be partly
/// rewritten). Noise reduction and alignment rewrite the exposures.
/// Each channel is the weighted mean over the exposures whose sample there is a
/// measurement, each weighted by W_c[z][L] times the square of its time (an estimate's
/// noise falls as 1 / t, so a short exposure's noise hardly moves what a longer one
/// measures; from level 200 to 249, where a JPEG leaves clipped areas a little under
/// white, that gain is given back as (f_inv_c(199) / f_inv_c(z))^2 and the noise taper
/// fades the sample, in every exposure but those as short as the series' shortest): a sample
/// clipped (level 250 or more) counts only in the shortest exposure, one black (5 or less) only in
/// the longest, and the fill an alignment shift uncovered never. A channel clipped in the shortest
/// exposure (or of a pixel at luminance level 250 or more there) takes f_inv_c(z) / t of that
/// exposure; else one black in the longest (or of a pixel at luminance level 5 or less there) the
/// mean of every exposure's f_inv_c(z) / t weighted by the square of its time alone (0 only where
/// every exposure reads 0); else one without any measurement f_inv_c(z) / t of the longest.
/// Shortest, longest and every exposure are those covering the pixel. Every result value lies in
/// [0, 3.4028235e38], whatever the response tables hold.
int build_hdr(Assembly_state& state, Hdr_image& result, std::vector<Exposure_planes>& exposures,
              const std::vector<float>& exposure_times, Assembly_settings& settings,
              Progress& progress, Hdr_questions& questions);
