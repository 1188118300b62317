# karvo2.fish - fish completion of karvo2: its commands, each command's
# options, and file names where an argument is a file. Installed as
# share/fish/vendor_completions.d/karvo2.fish.

set -l karvo2_commands screens find modes profile gamma gamut edid import capture watch

complete -c karvo2 -f
complete -c karvo2 -l world -r -F -d 'World file, or dumps of one Mac'
complete -c karvo2 -l save -r -F -d 'Write the world to this file'
complete -c karvo2 -l trace -d "Show the library's enumeration trace"
complete -c karvo2 -l quiet -d 'Leave out the notes'
complete -c karvo2 -l version -d 'Print the versions'
complete -c karvo2 -s h -l help -d 'Print the help'

complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a screens -d "List every screen in the library's order"
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a find -d 'The screens showing a monitor, or containing a point'
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a modes -d 'List the display modes of screen N'
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a profile -d 'Show or change the colour profile of screen N'
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a gamma -d 'Print or change the gamma ramp of screen N'
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a gamut -d 'The monitor gamut of screen N'
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a edid -d 'Decode EDID files'
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a import -d 'Build a world from dumps'
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a capture -d "Record this Mac's displays"
complete -c karvo2 -n "not __fish_seen_subcommand_from $karvo2_commands" -a watch -d 'Print every display change as it is delivered'

complete -c karvo2 -n '__fish_seen_subcommand_from screens find modes profile gamma gamut edid watch' -l json -d 'One JSON document'
complete -c karvo2 -n '__fish_seen_subcommand_from screens find modes' -l wide -d 'Keep every value whole'
complete -c karvo2 -n '__fish_seen_subcommand_from screens gamut' -l svg -r -F -d 'Draw into this SVG file'
complete -c karvo2 -n '__fish_seen_subcommand_from find' -l point -x -d 'Desktop point X,Y'
complete -c karvo2 -n '__fish_seen_subcommand_from find' -l serial -x -d 'Serial number text'
complete -c karvo2 -n '__fish_seen_subcommand_from find' -l product -x -d 'Product name'
complete -c karvo2 -n '__fish_seen_subcommand_from profile' -l set -r -F -d 'Assign the profile file'
complete -c karvo2 -n '__fish_seen_subcommand_from profile' -l clear -d 'Remove the custom profile'
complete -c karvo2 -n '__fish_seen_subcommand_from gamma' -l set -r -F -d 'Load the ramp from a CSV'
complete -c karvo2 -n '__fish_seen_subcommand_from gamma' -l scale -x -d 'Divide the values by N'
complete -c karvo2 -n '__fish_seen_subcommand_from gamma' -l identity -d 'Load the identity ramp'
complete -c karvo2 -n '__fish_seen_subcommand_from edid import' -F
complete -c karvo2 -n '__fish_seen_subcommand_from watch' -l poll -x -d 'Ask KaHaveScreensChanged() every SECONDS'
complete -c karvo2 -n '__fish_seen_subcommand_from watch' -l replay -r -F -d 'Play these world files in turn'
