# fish completion for hollowmere-scan

complete -c hollowmere-scan -f -a '(__fish_complete_directories)'
complete -c hollowmere-scan -l zero-byte -x -a 'on off' -d 'Folders whose files are all 0 bytes count as empty'
complete -c hollowmere-scan -l skip-system -x -a 'on off' -d "Skip the system's own folders"
complete -c hollowmere-scan -l ignore-hidden -x -a 'on off' -d "Don't list hidden folders without files"
complete -c hollowmere-scan -l ignore-names -r -F -d 'Folder names never listed, one a line'
complete -c hollowmere-scan -l junk -x -a 'on off' -d "Files such as Thumbs.db and .DS_Store don't count"
complete -c hollowmere-scan -l junk-names -r -F -d 'Junk file names, one a line'
complete -c hollowmere-scan -l older-than -x -a '30d 12h 90m' -d 'List only trees unchanged for AGE'
complete -c hollowmere-scan -s x -l one-file-system -d 'Enter no other file system'
complete -c hollowmere-scan -l max-depth -x -d 'Read no folder more than N levels below a root'
complete -c hollowmere-scan -l json -d 'JSON Lines on standard output'
complete -c hollowmere-scan -l defaults -d "Use the built-in options, don't read the settings"
complete -c hollowmere-scan -l trash -n 'not __fish_seen_argument -l delete' -d 'Move the folders found to the trash'
complete -c hollowmere-scan -l delete -n 'not __fish_seen_argument -l trash' -d 'Remove the folders found for good'
complete -c hollowmere-scan -l put-back -r -F -d 'Put back what a --trash --json run moved to the trash'
complete -c hollowmere-scan -s 0 -l null -d 'End each folder with a NUL byte'
complete -c hollowmere-scan -s h -l help -d 'Show the help'
complete -c hollowmere-scan -l version -d 'Show the version'
