/*
 * Turns a GStreamer caps set into StreamCapability entries. capabilitiesFromCaps walks each
 * structure and keeps it only when its features allow system memory and its media type is raw
 * video or JPEG. It reduces width, height and format through the recursive helpers largestInt and
 * firstFormat, and collects rates with addRates. Entries with the same media type, format and size
 * merge their rate lists, which are then sorted fastest first with equal fractions removed.
 */
#include "platform/capture/caps_reader.h"

#include <gst/gst.h>

#include <algorithm>
#include <string>

namespace platform::capture {

namespace {

// A plain int gives itself, an int range its maximum, a list the largest of its members,
// recursively; anything else gives 0. Since best starts at 0, a list of only negative values also
// gives 0, and the caller then drops the entry.
int largestInt(const GValue* value)
{
    if (value == nullptr)
        return 0;
    if (G_VALUE_HOLDS_INT(value))
        return g_value_get_int(value);
    if (GST_VALUE_HOLDS_INT_RANGE(value))
        return gst_value_get_int_range_max(value);
    if (GST_VALUE_HOLDS_LIST(value)) {
        int best = 0;
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            best = std::max(best, largestInt(gst_value_list_get_value(value, i)));
        return best;
    }
    return 0;
}

// A fraction range adds only its maximum. Unknown fractions, with numerator or denominator at or
// below 0 (0/1 for instance), are left out.
void addRates(const GValue* value, std::vector<FrameRate>& rates)
{
    if (value == nullptr)
        return;
    if (GST_VALUE_HOLDS_FRACTION(value)) {
        FrameRate rate{gst_value_get_fraction_numerator(value), gst_value_get_fraction_denominator(value)};
        if (rate.known())
            rates.push_back(rate);
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
        addRates(gst_value_get_fraction_range_max(value), rates);
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            addRates(gst_value_list_get_value(value, i), rates);
    }
}

// Only the first member of a list is looked at; when it is neither a string nor a list, the result
// is empty and the caller skips the structure.
std::string firstFormat(const GValue* value)
{
    if (value == nullptr)
        return {};
    if (G_VALUE_HOLDS_STRING(value))
        return g_value_get_string(value);
    if (GST_VALUE_HOLDS_LIST(value) && gst_value_list_get_size(value) > 0)
        return firstFormat(gst_value_list_get_value(value, 0));
    return {};
}

}  // namespace

std::vector<StreamCapability> capabilitiesFromCaps(const GstCaps* caps)
{
    std::vector<StreamCapability> result;
    // ANY caps name no concrete size, so they give no entries, just as null does.
    if (caps == nullptr || gst_caps_is_any(caps))
        return result;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstCapsFeatures* features = gst_caps_get_features(caps, i);
        // Features that are null or ANY pass; others must include system memory, so a structure
        // offered only in some other memory is skipped.
        if (features != nullptr && !gst_caps_features_is_any(features)
            && !gst_caps_features_contains(features, GST_CAPS_FEATURE_MEMORY_SYSTEM_MEMORY))
            continue;
        const GstStructure* s = gst_caps_get_structure(caps, i);
        StreamCapability c;
        c.mediaType = gst_structure_get_name(s);
        if (c.mediaType != "video/x-raw" && c.mediaType != "image/jpeg")
            continue;
        // JPEG entries keep an empty pixel format, which is part of the merge key below.
        if (c.mediaType == "video/x-raw") {
            c.pixelFormat = firstFormat(gst_structure_get_value(s, "format"));
            if (c.pixelFormat.empty())
                continue;
        }
        c.width = largestInt(gst_structure_get_value(s, "width"));
        c.height = largestInt(gst_structure_get_value(s, "height"));
        if (c.width <= 0 || c.height <= 0)
            continue;
        addRates(gst_structure_get_value(s, "framerate"), c.rates);

        auto same = std::find_if(result.begin(), result.end(), [&c](const StreamCapability& o) {
            return o.mediaType == c.mediaType && o.pixelFormat == c.pixelFormat && o.width == c.width
                   && o.height == c.height;
        });
        const bool merge = same != result.end();
        if (merge)
            same->rates.insert(same->rates.end(), c.rates.begin(), c.rates.end());
        else
            result.push_back(std::move(c));
        // In the merge case no push_back ran, so same is still valid; otherwise the new entry is
        // result.back().
        StreamCapability& target = merge ? *same : result.back();
        // Sorting by value places equal fractions next to each other, so unique, through the
        // cross-multiplying operator==, folds 30/1 and 60/2 into one; which of the two survives is
        // not fixed, because the sort is unstable.
        std::sort(target.rates.begin(), target.rates.end(),
                  [](const FrameRate& a, const FrameRate& b) { return a.value() > b.value(); });
        target.rates.erase(std::unique(target.rates.begin(), target.rates.end()), target.rates.end());
    }
    return result;
}

}  // namespace platform::capture
