#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A private CUPS scheduler for the test suite: printing tests go through real CUPS without ever
# touching the machine's own scheduler or printers.
#
# Clients reach it with CUPS_SERVER=<dir>/cups.sock, a unix-domain socket. No TCP port is
# opened, so several sandboxes and the system's own cupsd can run side by side.
#
# The backend "zanomi-store" keeps every job's document unchanged in <dir>/jobs:
#   job-<id>.pdf|.ps|.prn  the data as it arrived (extension from its first bytes); written
#                          last and renamed into place, so once it exists the job is complete
#   job-<id>.title         the job title (IPP job-name), UTF-8, no newline
#   job-<id>.info          key=value lines: id, queue, user, title, copies, options
#
# Queues get a small PPD of our own whose only filter line is a pass-through ("-"): no filter
# ever runs, so a PDF arrives byte for byte, while Qt still sees A4 with the 12 pt printable
# margins of a real laser printer. With --no-ppd a queue is a classic raw queue instead, for
# which Qt reports no paper sizes and zero margins; with --ppd=FILE it is described by a PPD of
# the test's own (other paper sizes and printable areas). --papers=LIST writes such a PPD: LIST
# names the papers with the margin the printer keeps on every side, in points, the first one
# the queue's default: --papers=Letter:72,A4:18 is a printer set to US Letter with 1-inch
# margins that also takes A4 with 6.35 mm ones. A margin may also be the printable area itself,
# left/bottom/right/top in points as a PPD gives it (A4:-50/-50/645/891, larger than the paper).
# Known papers: A4, Letter.
#
# Works as root and as a normal user (cupsd then runs its backends as that user).
set -euo pipefail

readonly kDefaultQueue=FinePrint
readonly kBackend=zanomi-store
readonly kMarker=.zanomi-cups-sandbox
readonly kStartTimeout=${ZANOMI_CUPS_START_TIMEOUT:-30} # seconds
readonly kStopTimeout=10                                 # seconds

usage() {
  cat >&2 <<'EOF'
usage: cups-sandbox.sh start   <dir> [--no-queue]       fresh scheduler with queue FinePrint
                                                        (--no-queue: with no printer at all)
       cups-sandbox.sh stop    <dir>                    stop it, leaving no process behind
       cups-sandbox.sh add     <dir> [queue] [--no-ppd | --ppd=FILE | --papers=LIST]
                                                        add a storing queue (default FinePrint)
       cups-sandbox.sh remove  <dir> [queue]            delete a queue
       cups-sandbox.sh disable <dir> [queue]            stop a queue and refuse new jobs
       cups-sandbox.sh pause   <dir> [queue]            stop a queue; new jobs wait in it
       cups-sandbox.sh enable  <dir> [queue]            undo disable and pause
       cups-sandbox.sh policy  <dir> basic|jobs|system|open
                                                        basic: a user name and password
                                                        (AuthType Basic) on every operation;
                                                        jobs: AuthType Basic on the job
                                                        operations, the local socket's peer
                                                        credentials taken (as lp uses them);
                                                        system: the job operations for the
                                                        system group only, proved by the
                                                        local certificate (CUPS_STATEDIR=
                                                        <dir>/state); open: nothing asked.
                                                        Restarts it, queues kept
       cups-sandbox.sh status  <dir>                    show the scheduler's state
       cups-sandbox.sh env     <dir>                    print the variables clients need
EOF
  exit 2
}

die() {
  echo "cups-sandbox: $*" >&2
  exit 1
}

find_tool() {
  # cupsd and lpadmin live in sbin, which a normal user's PATH often lacks.
  local name=$1 candidate
  for candidate in "$(command -v "$name" 2>/dev/null || true)" "/usr/sbin/$name" "/usr/bin/$name"; do
    if [[ -n $candidate && -x $candidate ]]; then
      echo "$candidate"
      return 0
    fi
  done
  die "'$name' is not installed (Debian packages cups-daemon and cups-client)"
}

# Every path is absolute: cupsd refuses relative ones.
set_paths() {
  local create=$1 given=$2
  [[ -n $given ]] || usage
  dir=$(realpath -m -- "$given")
  socket=$dir/cups.sock
  # sun_path holds 108 bytes; cupsd and libcups would silently cut a longer path.
  if ((${#socket} > 100)); then
    die "the socket path is too long for a unix-domain socket (${#socket} bytes): $socket"
  fi
  if [[ $create == yes ]]; then
    mkdir -p -- "$dir"
  fi
  [[ -d $dir ]] || die "no sandbox folder $dir"
  etc=$dir/etc
  data=$dir/data
  bin=$dir/bin
  spool=$dir/spool
  logs=$dir/log
  jobs=$dir/jobs
  daemon=$dir/sbin/cupsd
  pidfile=$dir/cupsd.pid
}

client() {
  CUPS_SERVER=$socket "$@"
}

answers() {
  local reply
  reply=$(client "$(find_tool lpstat)" -r 2>/dev/null) || return 1
  [[ $reply == *'is running'* ]]
}

# Every cupsd running on this sandbox's configuration, found by its command line rather than
# by cupsd.pid alone, so a scheduler whose folder was wiped while it ran is found as well.
sandbox_pids() {
  local entry i
  local -a args
  for entry in /proc/[0-9]*; do
    # mapfile, not a pipe: one fork per process would make this take seconds.
    mapfile -d '' -t args 2>/dev/null <"$entry/cmdline" || continue
    for ((i = 0; i + 1 < ${#args[@]}; i++)); do
      if [[ ${args[i]} == -c && ${args[i + 1]} == "$etc/cupsd.conf" && ${args[0]} == *cupsd ]]; then
        echo "${entry#/proc/}"
        break
      fi
    done
  done
}

show_log() {
  if [[ -s $logs/error_log ]]; then
    echo "---- last lines of $logs/error_log ----" >&2
    tail -n 40 -- "$logs/error_log" >&2
  fi
  if [[ -s $logs/cupsd.out ]]; then
    echo "---- output of cupsd ($logs/cupsd.out) ----" >&2
    tail -n 20 -- "$logs/cupsd.out" >&2
  fi
}

# Running, as opposed to gone or a zombie: an exited cupsd stays a zombie until its adoptive
# parent (init, or whatever stands in for it in a container) gets round to reaping it.
alive() {
  local stat
  # read, not $(<file): a missing file there would end the whole script under set -e.
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  [[ ${stat##*) } != Z* ]]
}

# Stops this sandbox's cupsd, and any further pids given (one that never answered).
stop_scheduler() {
  local pids pid waited=0
  pids="$(sandbox_pids) $*"
  for pid in $pids; do
    # cupsd leads its own process group (setsid at start); the group holds its helpers.
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in $pids; do
    while alive "$pid" && ((waited < kStopTimeout * 20)); do
      sleep 0.05
      waited=$((waited + 1))
    done
    if alive "$pid"; then
      echo "cups-sandbox: cupsd $pid ignored SIGTERM, killing it" >&2
      kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
    fi
    # Whatever of its group outlived it (a backend still writing) goes too.
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
  rm -f -- "$pidfile" "$socket"
}

write_config() {
  local entry
  mkdir -p -- "$etc/ppd" "$etc/ssl" "$data/mime" "$bin/backend" "$bin/filter" "$bin/cgi-bin" \
    "$bin/notifier" "$bin/monitor" "$dir/sbin" "$spool/tmp" "$dir/cache" "$dir/state" \
    "$logs" "$jobs"
  # As root cupsd refuses programs in folders that others may write; don't trust the umask.
  chmod 0755 -- "$dir" "$bin" "$bin/backend" "$bin/filter" "$dir/sbin" "$jobs"

  # A copy of cupsd, not /usr/sbin/cupsd itself: where AppArmor is on, Debian's profile for
  # that path keeps the scheduler to /etc/cups and /var/spool/cups.
  install -m 0755 -- "$(find_tool cupsd)" "$daemon"
  # cups-exec (which starts every filter and backend) is the system's; all else in ServerBin
  # is ours, so no system filter or backend can ever run.
  ln -sfn /usr/lib/cups/daemon "$bin/daemon"
  # The system's data except the MIME conversions: those name filters that our empty filter
  # folder lacks, and cupsd would log an error for each one at every start.
  for entry in /usr/share/cups/*; do
    [[ $entry == */mime ]] || ln -sfn -- "$entry" "$data/${entry##*/}"
  done
  ln -sfn /usr/share/cups/mime/mime.types "$data/mime/mime.types"

  write_files_conf Off
  write_cupsd_conf open
  write_backend
}

# Where the scheduler keeps its files, and whether it takes the local socket's peer
# credentials (On, Off) as proof of who asks.
write_files_conf() {
  local peer_credentials=$1 user group system_group
  user=$(id -un)
  group=$(id -gn)
  system_group=$group
  if ((EUID == 0)); then
    # cupsd will not run its children as root and insists on an unprivileged user.
    user="lp"
    group="lp"
    system_group=root
  fi
  cat >"$etc/cups-files.conf" <<EOF
# Private scheduler for the test suite: every path it writes lies inside the sandbox folder.
ServerRoot $etc
ServerBin $bin
DataDir $data
DocumentRoot /usr/share/cups/doc-root
RequestRoot $spool
TempDir $spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $etc/ssl
CreateSelfSignedCerts no
AccessLog $logs/access_log
ErrorLog $logs/error_log
PageLog $logs/page_log
LogFilePerm 0644
Printcap $dir/state/printcap
PeerCred $peer_credentials
User $user
Group $group
SystemGroup $system_group
EOF
}

# The scheduler's configuration; "basic" asks for a user name and password on every operation
# (HTTP Basic, which only a password satisfies: the local socket's peer credentials are not
# taken), "jobs" and "system" on the operations of jobs only (see usage), "open" for nothing.
write_cupsd_conf() {
  local auth="" jobs="" default_auth=None
  local -r job_operations="Create-Job Print-Job Print-URI Validate-Job Send-Document Send-URI Cancel-Job \
Cancel-My-Jobs Close-Job Hold-Job Release-Job Restart-Job Set-Job-Attributes CUPS-Move-Job"
  case $1 in
    basic) auth=$'    AuthType Basic\n    Require valid-user\n' ;;
    jobs) jobs=$'    AuthType Basic\n    Require valid-user\n' ;;
    system)
      jobs=$'    AuthType Basic\n    Require user @SYSTEM\n'
      # The local certificate proves the kind of authentication the scheduler uses by default.
      default_auth=Basic
      ;;
    open) ;;
    *) usage ;;
  esac
  if [[ -n $jobs ]]; then
    jobs="  <Limit $job_operations>"$'\n'"$jobs"$'    Order deny,allow\n    Allow all\n  </Limit>\n'
  fi
  cat >"$etc/cupsd.conf" <<EOF
# Private scheduler for the test suite: unix socket only, nothing shared or browsed, no
# authentication unless asked for; a job that fails is dropped instead of stopping the queue
# for later tests.
LogLevel info
MaxLogSize 0
Listen $socket
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
HostNameLookups Off
DefaultAuthType $default_auth
ErrorPolicy abort-job
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
${jobs}  <Limit All>
${auth}    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
}

write_backend() {
  local target=$bin/backend/$kBackend
  {
    echo '#!/bin/sh'
    echo '# Stores each job document unchanged, with its title, for the tests to read back.'
    printf 'jobs=%q\n' "$jobs"
    cat <<'EOF'
if [ $# -eq 0 ]; then
    # Device discovery (lpinfo -v): nothing to discover, queues are made by hand.
    exit 0
fi
if [ $# -lt 5 ] || [ $# -gt 6 ]; then
    echo "ERROR: usage: $0 job-id user title copies options [file]" >&2
    exit 1
fi
id=$1
part="$jobs/.job-$id.part"
umask 022
if [ $# -eq 6 ]; then
    cat -- "$6" >"$part" || exit 1
else
    cat >"$part" || exit 1
fi
case $(head -c 4 "$part") in
    %PDF) ext=pdf ;;
    %!*) ext=ps ;;
    *) ext=prn ;;
esac
printf '%s' "$3" >"$jobs/job-$id.title" || exit 1
printf 'id=%s\nqueue=%s\nuser=%s\ntitle=%s\ncopies=%s\noptions=%s\n' \
    "$id" "${PRINTER:-}" "$2" "$3" "$4" "$5" >"$jobs/job-$id.info" || exit 1
# Renamed into place last: once job-<id>.<ext> exists, the whole job is there.
mv -f -- "$part" "$jobs/job-$id.$ext" || exit 1
echo "INFO: stored as job-$id.$ext" >&2
exit 0
EOF
  } >"$target.new"
  # A backend that only its owner may run is run by cupsd as root; otherwise as "lp", who may
  # not even reach the sandbox folder. As a normal user everything runs as that user anyway.
  if ((EUID == 0)); then chmod 0700 -- "$target.new"; else chmod 0755 -- "$target.new"; fi
  mv -f -- "$target.new" "$target"
}

# The size of a paper the PPDs know, in points.
paper_dimension() {
  case $1 in
    A4) echo "595.28 841.89" ;;
    Letter) echo "612 792" ;;
    *) die "no paper '$1' known (A4, Letter)" ;;
  esac
}

write_ppd() {
  # By default A4 only, 600 dpi, with 12 pt (4.2 mm) printable margins and a duplex unit, so
  # that the print dialog offers two-sided printing. Papers given as "Name:margin" words, the
  # first the default, describe another printer. The pass-through filter line tells cupsd
  # that a PDF needs no conversion, so nothing rewrites it.
  local file=$1
  shift
  local -a papers=("$@")
  ((${#papers[@]} > 0)) || papers=(A4:12)
  local paper name margin size option default=${papers[0]%%:*}
  for paper in "${papers[@]}"; do
    if ! [[ $paper =~ ^[A-Za-z0-9]+:(-?[0-9]+([.][0-9]+)?)(/-?[0-9]+([.][0-9]+)?){0,3}$ ]] \
      || [[ ${paper#*:} == */*/* && ${paper#*:} != */*/*/* ]]; then
      die "paper '$paper' is neither Name:margin nor Name:left/bottom/right/top"
    fi
    paper_dimension "${paper%%:*}" >/dev/null
  done
  {
    cat <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZANOMI.PPD"
*Manufacturer: "Zanomi"
*Product: "(Zanomi test printer)"
*ModelName: "Zanomi test printer"
*ShortNickName: "Zanomi test printer"
*NickName: "Zanomi test printer, PDF stored unchanged"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/pdf 0 -"
EOF
    for option in PageSize PageRegion; do
      echo "*OpenUI *$option/Media Size: PickOne"
      echo "*OrderDependency: 10 AnySetup *$option"
      echo "*Default$option: $default"
      for paper in "${papers[@]}"; do
        name=${paper%%:*}
        echo "*$option $name/$name: \"<</PageSize[$(paper_dimension "$name")]/ImagingBBox null>>setpagedevice\""
      done
      echo "*CloseUI: *$option"
    done
    cat <<'EOF'
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 20 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
EOF
    echo "*DefaultImageableArea: $default"
    for paper in "${papers[@]}"; do
      name=${paper%%:*}
      margin=${paper#*:}
      size=$(paper_dimension "$name")
      if [[ $margin == */* ]]; then
        # The area exactly as given, however impossible: left bottom right top.
        echo "*ImageableArea $name/$name: \"${margin//\// }\""
      else
        awk -v n="$name" -v w="${size% *}" -v l="${size#* }" -v m="$margin" \
          'BEGIN { printf "*ImageableArea %s/%s: \"%s %s %s %s\"\n", n, n, m, m, w - m, l - m }'
      fi
    done
    echo "*DefaultPaperDimension: $default"
    for paper in "${papers[@]}"; do
      name=${paper%%:*}
      echo "*PaperDimension $name/$name: \"$(paper_dimension "$name")\""
    done
    cat <<'EOF'
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 10 AnySetup *Resolution
*DefaultResolution: 600dpi
*Resolution 600dpi/600 dpi: "<</HWResolution[600 600]>>setpagedevice"
*CloseUI: *Resolution
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
EOF
  } >"$file"
}

# add_queue <queue> yes|no|<ppd file> [papers...]: our PPD (with the papers given), a raw
# queue, or the PPD given.
add_queue() {
  local queue=$1 with_ppd=$2 lpadmin lpstat output status=0
  shift 2
  lpadmin=$(find_tool lpadmin)
  lpstat=$(find_tool lpstat)
  # What the scheduler takes as a queue name: no blank, control character, slash, backslash,
  # '#', '?' or quote; letters beyond ASCII (教室) are names like any other.
  if [[ -z $queue || $queue == *[[:space:][:cntrl:]/\\#?\'\"]* ]]; then
    die "queue name '$queue' is not a CUPS name"
  fi
  local model=(-m raw)
  if [[ $with_ppd == yes ]]; then
    write_ppd "$dir/$queue.ppd" "$@"
    model=(-P "$dir/$queue.ppd")
  elif [[ $with_ppd != no ]]; then
    [[ -r $with_ppd ]] || die "no PPD file $with_ppd"
    model=(-P "$with_ppd")
  fi
  # The device URI names the queue percent-encoded, as a URI must (the backend ignores it).
  local uri_path=$queue
  if [[ ! $queue =~ ^[A-Za-z0-9_.-]+$ ]]; then
    uri_path=$(printf '%s' "$queue" | od -An -v -tx1 | tr -d ' \n' | sed 's/../%&/g')
  fi
  output=$(client "$lpadmin" -p "$queue" -E -v "$kBackend:/$uri_path" "${model[@]}" \
    -D "Zanomi test printer" -o printer-error-policy=abort-job 2>&1) || status=$?
  # lpadmin warns on every call that PPDs and raw queues are deprecated: noise here.
  if [[ -n $output ]]; then
    grep -v -i 'deprecated' <<<"$output" >&2 || true
  fi
  if ((status != 0)) || ! client "$lpstat" -p "$queue" >/dev/null 2>&1; then
    show_log
    die "could not create queue $queue"
  fi
  # The first queue becomes the default, as on a machine with one printer.
  if [[ $(client "$lpstat" -d 2>/dev/null || true) != *': '* ]]; then
    client "$lpadmin" -d "$queue"
  fi
}

cmd_start() {
  local with_queue=yes arg
  set_paths yes "${1:-}"
  shift
  for arg in "$@"; do
    case $arg in
      --no-queue) with_queue=no ;;
      *) usage ;;
    esac
  done

  # Start wipes the folder's sandbox parts, so it only takes an empty folder or one of ours:
  # "start ~" must not cost anybody their ~/bin.
  if [[ ! -e $dir/$kMarker && -n $(ls -A -- "$dir") ]] \
    && ! grep -qs '^# Private scheduler for the test suite' "$etc/cupsd.conf"; then
    die "$dir is neither empty nor a sandbox folder (no $kMarker); not touching it"
  fi
  : >"$dir/$kMarker"

  # Whatever ran here before goes, with all its state: every start is a fresh sandbox.
  stop_scheduler
  rm -rf -- "$etc" "$data" "$bin" "$dir/sbin" "$spool" "$logs" "$jobs" "$dir/cache" "$dir/state"
  rm -f -- "$dir"/*.ppd
  write_config

  launch_scheduler

  if [[ $with_queue == yes ]]; then
    add_queue "$kDefaultQueue" yes
  fi
  echo "cups-sandbox: cupsd $(<"$pidfile") runs; CUPS_SERVER=$socket; jobs in $jobs"
}

# Starts cupsd on the sandbox's configuration and waits until it answers.
launch_scheduler() {
  local waited=0 pid
  "$daemon" -t -c "$etc/cupsd.conf" -s "$etc/cups-files.conf" >"$logs/cupsd.out" 2>&1 \
    || { show_log; die "cupsd rejected the configuration in $etc"; }

  # setsid: cupsd leads its own process group, which stop ends as a whole, and has no
  # terminal. Its output goes to a file so no caller (ctest) waits on an inherited pipe.
  setsid "$daemon" -f -c "$etc/cupsd.conf" -s "$etc/cups-files.conf" \
    </dev/null >>"$logs/cupsd.out" 2>&1 &
  pid=$!
  echo "$pid" >"$pidfile"

  until answers; do
    if ! alive "$pid"; then
      show_log
      rm -f -- "$pidfile"
      die "cupsd exited during start-up (log: $logs/error_log)"
    fi
    if ((waited >= kStartTimeout * 10)); then
      show_log
      stop_scheduler "$pid"
      die "cupsd did not answer on $socket within ${kStartTimeout}s"
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

cmd_policy() {
  set_paths no "${1:-}"
  [[ -n ${2:-} ]] || usage
  require_running
  write_cupsd_conf "$2"
  # A scheduler set up as installed takes the peer credentials; for a password, they must
  # not count.
  if [[ $2 == jobs ]]; then write_files_conf On; else write_files_conf Off; fi
  stop_scheduler
  launch_scheduler
}

cmd_stop() {
  [[ -n ${1:-} ]] || usage
  # Nothing to stop where there is no folder; don't create one.
  [[ -d $1 ]] || return 0
  set_paths no "$1"
  stop_scheduler
}

require_running() {
  answers || die "no sandbox scheduler answers on $socket"
}

cmd_add() {
  local queue=$kDefaultQueue with_ppd=yes arg
  local -a papers=()
  set_paths no "${1:-}"
  shift
  for arg in "$@"; do
    case $arg in
      --no-ppd) with_ppd=no ;;
      --ppd=?*) with_ppd=${arg#--ppd=} ;;
      --papers=?*) IFS=, read -r -a papers <<<"${arg#--papers=}" ;;
      -*) usage ;;
      *) queue=$arg ;;
    esac
  done
  if ((${#papers[@]} > 0)) && [[ $with_ppd != yes ]]; then
    usage
  fi
  require_running
  add_queue "$queue" "$with_ppd" "${papers[@]}"
}

cmd_remove() {
  set_paths no "${1:-}"
  require_running
  client "$(find_tool lpadmin)" -x "${2:-$kDefaultQueue}"
}

cmd_disable() {
  local queue
  set_paths no "${1:-}"
  queue=${2:-$kDefaultQueue}
  require_running
  client "$(find_tool cupsreject)" -r "disabled by the test suite" "$queue"
  client "$(find_tool cupsdisable)" -r "disabled by the test suite" "$queue"
}

cmd_pause() {
  local queue
  set_paths no "${1:-}"
  queue=${2:-$kDefaultQueue}
  require_running
  client "$(find_tool cupsdisable)" -r "paused by the test suite" "$queue"
}

cmd_enable() {
  local queue
  set_paths no "${1:-}"
  queue=${2:-$kDefaultQueue}
  require_running
  client "$(find_tool cupsenable)" "$queue"
  client "$(find_tool cupsaccept)" "$queue"
}

cmd_status() {
  set_paths no "${1:-}"
  require_running
  client "$(find_tool lpstat)" -t
}

cmd_env() {
  set_paths no "${1:-}"
  printf 'CUPS_SERVER=%s\nZANOMI_CUPS_JOBS=%s\n' "$socket" "$jobs"
}

[[ $# -ge 2 ]] || usage
command=$1
shift
case $command in
  start) cmd_start "$@" ;;
  stop) cmd_stop "$@" ;;
  add) cmd_add "$@" ;;
  remove) cmd_remove "$@" ;;
  disable) cmd_disable "$@" ;;
  pause) cmd_pause "$@" ;;
  enable) cmd_enable "$@" ;;
  policy) cmd_policy "$@" ;;
  status) cmd_status "$@" ;;
  env) cmd_env "$@" ;;
  *) usage ;;
esac
