# fish completion for hollowmere-scan

complete -c hollowmere-scan -f -a '(__fish_complete_directories)'
complete -c hollowmere-scan -l zero-byte -x -a 'on off' -d 'Folders whose files are all 0 bytes count as empty'
complete -c hollowmere-scan -l skip-system -x -a 'on off' -d "Skip the system's own folders"
complete -c hollowmere-scan -l ignore-hidden -x -a 'on off' -d "Don't list hidden folders without files"
complete -c hollowmere-scan -l ignore-names -r -F -d 'Folder names never listed, one a line'
complete -c hollowmere-scan -l defaults -d "Use the built-in options, don't read the settings"
complete -c hollowmere-scan -l trash -n 'not __fish_seen_argument -l delete' -d 'Move the folders found to the trash'
complete -c hollowmere-scan -l delete -n 'not __fish_seen_argument -l trash' -d 'Remove the folders found for good'
complete -c hollowmere-scan -s 0 -l null -d 'End each folder with a NUL byte'
complete -c hollowmere-scan -s h -l help -d 'Show the help'
complete -c hollowmere-scan -l version -d 'Show the version'
