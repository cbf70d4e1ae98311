// ov_test_media_server: an RTSP media server that publishes a synthetic board scene, for the
// tests and for a demo without a camera.
//
//   ov_test_media_server [--address A] [--port N] [--alias NAME] [--width W] [--height H]
//                        [--fps F] [--codec raw|raw444|h264] [--shared 0|1] [--announce WxH]
//
// --address: the address to bind (default 127.0.0.1). --port: 0 (the default) takes a free
// port. --alias: serve only that alias (decoded); by default any alias plays the scene.
// --codec raw sends the pixels losslessly (RTP raw video, BGR); raw444 sends them as raw video
// sampled YCbCr-4:4:4, as a camera without compression may (a client depayloads it to AYUV);
// h264 encodes them (x264, else OpenH264). --shared 1: every client of an alias gets the one
// stream the server encodes once (by default each client gets a stream of its own, from the
// scene's first frame). --announce: the description of a raw stream (its SDP) names frames of
// WxH, as a hostile camera may, while the frames sent stay of --width and --height; the server
// never makes a frame of that size. On start one line "rtsp://ADDRESS:PORT/" goes to standard
// output. SIGINT or SIGTERM stops the server.
#include "tools/testscene/TestScene.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string address = "127.0.0.1";
    std::string port = "0";
    std::string alias;  // empty: any
    int width = 640;
    int height = 360;
    int fps = 25;
    std::string codec = "raw";
    bool shared = false;
    int announcedWidth = 0;  // 0: the size sent
    int announcedHeight = 0;
};

Options g_options;

// ---- Any alias, or the one given, leads to the scene's mount point "/scene". ----

struct SceneMountPoints {
    GstRTSPMountPoints parent;
};
struct SceneMountPointsClass {
    GstRTSPMountPointsClass parent_class;
};

GType scene_mount_points_get_type();
G_DEFINE_TYPE(SceneMountPoints, scene_mount_points, GST_TYPE_RTSP_MOUNT_POINTS)

gchar* sceneMakePath(GstRTSPMountPoints*, const GstRTSPUrl* url) {
    // abspath is "/<alias as sent, percent-encoded>[/<control>]".
    const char* path = url->abspath != nullptr ? url->abspath : "/";
    const char* aliasStart = path[0] == '/' ? path + 1 : path;
    const char* rest = std::strchr(aliasStart, '/');
    std::string encoded(aliasStart, rest != nullptr ? static_cast<std::size_t>(rest - aliasStart) : std::strlen(aliasStart));
    gchar* decoded = g_uri_unescape_string(encoded.c_str(), nullptr);
    const bool match = decoded != nullptr && !encoded.empty() &&
                       (g_options.alias.empty() || g_options.alias == decoded);
    g_free(decoded);
    if (!match) return g_strdup("/no-such-alias");
    return g_strconcat("/scene", rest != nullptr ? rest : "", nullptr);
}

void scene_mount_points_class_init(SceneMountPointsClass* klass) {
    GST_RTSP_MOUNT_POINTS_CLASS(klass)->make_path = sceneMakePath;
}

void scene_mount_points_init(SceneMountPoints*) {}

// ---- A raw stream's description may name a size of its own. ----

struct SceneMedia {
    GstRTSPMedia parent;
};
struct SceneMediaClass {
    GstRTSPMediaClass parent_class;
};

GType scene_media_get_type();
G_DEFINE_TYPE(SceneMedia, scene_media, GST_TYPE_RTSP_MEDIA)

// "sampling=BGR;depth=8;width=160;height=120;..." with the width and height announced.
std::string announcedFormat(const char* format) {
    std::string result;
    const char* rest = format;
    while (*rest != '\0') {
        const char* end = std::strchr(rest, ';');
        std::string field(rest, end != nullptr ? static_cast<std::size_t>(end - rest) : std::strlen(rest));
        const std::size_t at = field.find_first_not_of(' ');
        const std::string key = at == std::string::npos ? std::string() : field.substr(at, field.find('=', at) - at);
        if (key == "width") field.replace(at, std::string::npos, "width=" + std::to_string(g_options.announcedWidth));
        if (key == "height")
            field.replace(at, std::string::npos, "height=" + std::to_string(g_options.announcedHeight));
        result += field;
        if (end == nullptr) break;
        result += ';';
        rest = end + 1;
    }
    return result;
}

gboolean sceneSetupSdp(GstRTSPMedia* media, GstSDPMessage* sdp, GstSDPInfo* info) {
    if (!GST_RTSP_MEDIA_CLASS(scene_media_parent_class)->setup_sdp(media, sdp, info)) return FALSE;
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
        auto* description = const_cast<GstSDPMedia*>(gst_sdp_message_get_media(sdp, m));
        for (guint a = 0; a < gst_sdp_media_attributes_len(description); ++a) {
            const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(description, a);
            if (std::strcmp(attribute->key, "fmtp") != 0 || attribute->value == nullptr) continue;
            GstSDPAttribute changed;
            gst_sdp_attribute_set(&changed, "fmtp", announcedFormat(attribute->value).c_str());
            gst_sdp_media_replace_attribute(description, a, &changed);
        }
    }
    return TRUE;
}

void scene_media_class_init(SceneMediaClass* klass) { GST_RTSP_MEDIA_CLASS(klass)->setup_sdp = sceneSetupSdp; }

void scene_media_init(SceneMedia*) {}

// ---- One scene source per media. ----

struct SceneSource {
    std::int64_t frame = 0;
};

void needData(GstElement* appsrc, guint, gpointer data) {
    auto* source = static_cast<SceneSource*>(data);
    const int w = g_options.width;
    const int h = g_options.height;
    const gsize step = static_cast<gsize>((w * 3 + 3) & ~3);  // GStreamer's BGR row stride
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, step * static_cast<gsize>(h), nullptr);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        std::memset(map.data, 0, map.size);
        testscene::DrawTestScene(map.data, w, h, static_cast<std::int64_t>(step), source->frame);
        gst_buffer_unmap(buffer, &map);
    }
    const GstClockTime duration = gst_util_uint64_scale_int(GST_SECOND, 1, g_options.fps);
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(source->frame) * duration;
    GST_BUFFER_DURATION(buffer) = duration;
    ++source->frame;
    GstFlowReturn ret;
    g_signal_emit_by_name(appsrc, "push-buffer", buffer, &ret);
    gst_buffer_unref(buffer);
}

void mediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer) {
    GstElement* element = gst_rtsp_media_get_element(media);
    GstElement* appsrc = gst_bin_get_by_name_recurse_up(GST_BIN(element), "scene");
    gst_util_set_object_arg(G_OBJECT(appsrc), "format", "time");
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "width", G_TYPE_INT,
                                        g_options.width, "height", G_TYPE_INT, g_options.height, "framerate",
                                        GST_TYPE_FRACTION, g_options.fps, 1, nullptr);
    g_object_set(G_OBJECT(appsrc), "caps", caps, nullptr);
    gst_caps_unref(caps);
    auto* source = new SceneSource;
    g_object_set_data_full(G_OBJECT(media), "scene-source", source,
                           [](gpointer p) { delete static_cast<SceneSource*>(p); });
    g_signal_connect(appsrc, "need-data", G_CALLBACK(needData), source);
    gst_object_unref(appsrc);
    gst_object_unref(element);
}

std::string launchLine() {
    const std::string src = "( appsrc name=scene is-live=true ! queue ";
    if (g_options.codec == "raw") return src + "! rtpvrawpay name=pay0 pt=96 )";
    if (g_options.codec == "raw444")
        return src + "! videoconvert ! video/x-raw,format=AYUV,colorimetry=bt601 ! rtpvrawpay name=pay0 pt=96 )";
    std::string encoder;
    if (GstElementFactory* f = gst_element_factory_find("x264enc")) {
        gst_object_unref(f);
        encoder = "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=" + std::to_string(g_options.fps) +
                  " ! video/x-h264,profile=constrained-baseline";
    } else {
        encoder = "openh264enc";
    }
    return src + "! videoconvert ! video/x-raw,format=I420 ! " + encoder +
           " ! rtph264pay name=pay0 pt=96 config-interval=1 )";
}

bool parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--address") g_options.address = value;
        else if (arg == "--port") g_options.port = value;
        else if (arg == "--alias") g_options.alias = value;
        else if (arg == "--width") g_options.width = std::atoi(value);
        else if (arg == "--height") g_options.height = std::atoi(value);
        else if (arg == "--fps") g_options.fps = std::atoi(value);
        else if (arg == "--codec") g_options.codec = value;
        else if (arg == "--shared" && (std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0))
            g_options.shared = value[0] == '1';
        else if (arg == "--announce") {
            char* end = nullptr;
            const long w = std::strtol(value, &end, 10);
            const long h = *end == 'x' ? std::strtol(end + 1, &end, 10) : 0;
            if (*end != '\0' || w <= 0 || h <= 0 || w > 1'000'000 || h > 1'000'000) return false;
            g_options.announcedWidth = static_cast<int>(w);
            g_options.announcedHeight = static_cast<int>(h);
        } else
            return false;
    }
    if (g_options.announcedWidth > 0 && g_options.codec == "h264") return false;
    return g_options.width > 0 && g_options.width <= 7680 && g_options.height > 0 && g_options.height <= 4320 &&
           g_options.fps > 0 && g_options.fps <= 240 &&
           (g_options.codec == "raw" || g_options.codec == "raw444" || g_options.codec == "h264");
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    if (!parse(argc, argv)) {
        std::fprintf(stderr, "usage: ov_test_media_server [--address A] [--port N] [--alias NAME] [--width W] "
                             "[--height H] [--fps F] [--codec raw|raw444|h264] [--shared 0|1] [--announce WxH]\n");
        return 2;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GstRTSPServer* server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(server, g_options.address.c_str());
    gst_rtsp_server_set_service(server, g_options.port.c_str());

    auto* mounts = static_cast<GstRTSPMountPoints*>(g_object_new(scene_mount_points_get_type(), nullptr));
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(factory, launchLine().c_str());
    gst_rtsp_media_factory_set_shared(factory, g_options.shared ? TRUE : FALSE);
    if (g_options.announcedWidth > 0) gst_rtsp_media_factory_set_media_gtype(factory, scene_media_get_type());
    // Multicast too, for clients that ask for it: a small range of organisation-local groups.
    GstRTSPAddressPool* pool = gst_rtsp_address_pool_new();
    gst_rtsp_address_pool_add_range(pool, "239.255.42.1", "239.255.42.50", 5100, 5199, 1);
    gst_rtsp_media_factory_set_address_pool(factory, pool);
    g_object_unref(pool);
    gst_rtsp_media_factory_set_protocols(
        factory, static_cast<GstRTSPLowerTrans>(GST_RTSP_LOWER_TRANS_TCP | GST_RTSP_LOWER_TRANS_UDP |
                                                GST_RTSP_LOWER_TRANS_UDP_MCAST));
    g_signal_connect(factory, "media-configure", G_CALLBACK(mediaConfigure), nullptr);
    gst_rtsp_mount_points_add_factory(mounts, "/scene", factory);
    gst_rtsp_server_set_mount_points(server, mounts);
    g_object_unref(mounts);

    const guint id = gst_rtsp_server_attach(server, nullptr);
    if (id == 0) {
        std::fprintf(stderr, "ov_test_media_server: cannot listen on %s port %s\n", g_options.address.c_str(),
                     g_options.port.c_str());
        return 1;
    }
    const int port = gst_rtsp_server_get_bound_port(server);
    const bool v6 = g_options.address.find(':') != std::string::npos;
    std::printf("rtsp://%s%s%s:%d/\n", v6 ? "[" : "", g_options.address.c_str(), v6 ? "]" : "", port);
    std::fflush(stdout);

    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);

    g_source_remove(id);
    g_object_unref(server);
    g_main_loop_unref(loop);
    return 0;
}
