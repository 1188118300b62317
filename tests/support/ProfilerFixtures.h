// ProfilerFixtures.h - system_profiler SPDisplaysDataType output of one Mac,
// in the forms people paste: the M1 MacBook Air with a DELL P2421DC whose
// registry dump is glpi-agent-resources-AppleCLCD2.txt (numbers, serial and
// date as that dump shows them; the layout is this fixture's own).
#ifndef KA_TEST_PROFILERFIXTURES_H
#define KA_TEST_PROFILERFIXTURES_H

namespace ka_fixtures {

// As `system_profiler SPDisplaysDataType` prints it.
inline const char* const kProfilerText = R"text(Graphics/Displays:

    Apple M1:

      Chipset Model: Apple M1
      Type: GPU
      Bus: Built-In
      Total Number of Cores: 8
      Vendor: Apple (0x106b)
      Metal Support: Metal 3
      Displays:
        Color LCD:
          Display Type: Built-In Retina LCD
          Resolution: 2560 x 1600 Retina
          Main Display: Yes
          Mirror: Off
          Online: Yes
          Automatically Adjust Brightness: Yes
          Connection Type: Internal
        DELL P2421DC:
          Resolution: 2560 x 1440 (QHD/WQHD - Wide Quad High Definition)
          UI Looks like: 2560 x 1440 @ 60.00Hz
          Framebuffer Depth: 30-Bit Color (ARGB2101010)
          Display Serial Number: 4S0QR63
          Mirror: Off
          Online: Yes
          Rotation: Supported
          Automatically Adjust Brightness: No

)text";

// As `system_profiler -json SPDisplaysDataType` prints it.
inline const char* const kProfilerJson = R"json({
  "SPDisplaysDataType" : [
    {
      "_name" : "Apple M1",
      "spdisplays_mtlgpufamilysupport" : "spdisplays_metal3",
      "spdisplays_ndrvs" : [
        {
          "_name" : "Color LCD",
          "_spdisplays_displayID" : "1",
          "_spdisplays_pixels" : "2560 x 1600",
          "_spdisplays_resolution" : "1440 x 900 @ 60.00Hz",
          "spdisplays_ambient_brightness" : "spdisplays_yes",
          "spdisplays_connection_type" : "spdisplays_internal",
          "spdisplays_display_type" : "spdisplays_built-in_retinaLCD",
          "spdisplays_main" : "spdisplays_yes",
          "spdisplays_mirror" : "spdisplays_off",
          "spdisplays_online" : "spdisplays_yes",
          "spdisplays_pixelresolution" : "spdisplays_2560x1600Retina"
        },
        {
          "_name" : "DELL P2421DC",
          "_spdisplays_display-product-id" : "d0f8",
          "_spdisplays_display-serial-number" : "31364c4c",
          "_spdisplays_display-vendor-id" : "10ac",
          "_spdisplays_display-week" : "36",
          "_spdisplays_display-year" : "2021",
          "_spdisplays_displayID" : "3",
          "_spdisplays_pixels" : "2560 x 1440",
          "_spdisplays_resolution" : "2560 x 1440 @ 59.95Hz",
          "spdisplays_mirror" : "spdisplays_off",
          "spdisplays_online" : "spdisplays_yes",
          "spdisplays_pixelresolution" : "2560 x 1440 (QHD/WQHD - Wide Quad High Definition)",
          "spdisplays_resolution" : "2560 x 1440 @ 59.95Hz",
          "spdisplays_rotation" : "spdisplays_supported"
        }
      ],
      "spdisplays_vendor" : "sppci_vendor_Apple",
      "sppci_bus" : "spdisplays_builtin",
      "sppci_cores" : "8",
      "sppci_device_type" : "spdisplays_gpu",
      "sppci_model" : "Apple M1"
    }
  ]
}
)json";

} // namespace ka_fixtures

#endif
