#!/usr/bin/env bash
# Upload and download of one file (50 MB) over loopback: "ambrix-cli remote put/get" against curl
# (FTP on pyftpdlib, FTP with TLS on vsftpd) and OpenSSH's sftp client (SFTP on sshd), on the same
# servers in the same run. Each round runs both tools once, one after the other, so that a change
# in the machine's load hits both alike; the ratio of throughputs (theirs time / ours time) is
# taken round by round and its median printed (target >= 0.8).
#
# usage: bench/remote/run.sh BUILD_DIR        (SIZE_MB=50 ROUNDS=5 to change)
# Needs root (vsftpd logs local users in through a PAM service of its own, written to /etc/pam.d
# for the run), vsftpd, sshd, curl, sftp, ssh-keygen, python3 with pyftpdlib and cryptography.
set -euo pipefail

build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
cli=$build/bin/ambrix-cli
size_mb=${SIZE_MB:-50}
rounds=${ROUNDS:-5}
for tool in curl sftp ssh-keygen /usr/sbin/vsftpd /usr/sbin/sshd /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 2; }
done
[ -x "$cli" ] || { echo "run.sh: $cli not built" >&2; exit 2; }

work=$(mktemp -d)
pam=ambrixb$$
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    # the servers' sessions are processes of their own: end the whole group of each server
    kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  done
  rm -f "/etc/pam.d/$pam"
  rm -rf "$work"
}
trap cleanup EXIT

head -c $((size_mb * 1024 * 1024)) /dev/urandom > "$work/file.bin"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME/.ssh" "$XDG_CONFIG_HOME"
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# pyftpdlib (plain FTP)
mkdir -p "$work/ftp"
setsid /usr/bin/python3 "$src/tests/support/ftp_server.py" --root "$work/ftp" > "$work/ftp.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do grep -q PORT "$work/ftp.out" && break; sleep 0.1; done
ftp_port=$(sed -n 's/^PORT //p' "$work/ftp.out")

# vsftpd with TLS required for log-ins and data, and session reuse required
mkdir -p "$work/ftps/root" "$work/ftps/empty"
/usr/bin/python3 "$src/tests/support/make_cert.py" "$work/ftps/cert.pem" "$work/ftps/key.pem"
printf 'auth required pam_permit.so\naccount required pam_permit.so\nsession required pam_permit.so\n' > "/etc/pam.d/$pam"
ftps_port=$(free_port)
pasv=$((40000 + ftps_port % 20000))
cat > "$work/ftps/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$ftps_port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
local_root=$work/ftps/root
chroot_local_user=YES
allow_writeable_chroot=YES
pam_service_name=$pam
secure_chroot_dir=$work/ftps/empty
seccomp_sandbox=NO
pasv_min_port=$pasv
pasv_max_port=$((pasv + 50))
xferlog_enable=NO
ssl_enable=YES
rsa_cert_file=$work/ftps/cert.pem
rsa_private_key_file=$work/ftps/key.pem
force_local_logins_ssl=YES
force_local_data_ssl=YES
require_ssl_reuse=YES
CONF
setsid sh -c "exec /usr/sbin/vsftpd $work/ftps/vsftpd.conf 0>&2" > "$work/ftps.out" 2>&1 &
pids+=($!)
fingerprint=$(openssl x509 -in "$work/ftps/cert.pem" -noout -fingerprint -sha256 | sed 's/.*=//')

# sshd with a key made for the run
mkdir -p "$work/sftp/root" /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$work/sftp/host"
ssh-keygen -q -t ed25519 -N '' -f "$work/sftp/user"
cp "$work/sftp/user.pub" "$work/sftp/authorized_keys"
sftp_port=$(free_port)
cat > "$work/sftp/sshd_config" <<CONF
Port $sftp_port
ListenAddress 127.0.0.1
HostKey $work/sftp/host
AuthorizedKeysFile $work/sftp/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
PermitRootLogin prohibit-password
PidFile $work/sftp/sshd.pid
Subsystem sftp internal-sftp
CONF
setsid /usr/sbin/sshd -D -f "$work/sftp/sshd_config" -E "$work/sftp/log" &
pids+=($!)
hostkey=$(ssh-keygen -l -E sha256 -f "$work/sftp/host.pub" | awk '{print $2}')
echo "[127.0.0.1]:$sftp_port $(cut -d' ' -f1,2 "$work/sftp/host.pub")" > "$HOME/.ssh/known_hosts"
user=$(id -un)
sleep 1

now() { date +%s.%N; }
# seconds of one command (its output thrown away; a failure stops the run)
timed() {
  local t0 t1
  t0=$(now)
  "$@" > "$work/last.out" 2>&1 || { echo "run.sh: failed: $*" >&2; cat "$work/last.out" >&2; exit 1; }
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{a[NR]=$1} END{ if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2 }'; }

sftp_batch() { printf '%s\n' "$1" > "$work/batch"; sftp -q -b "$work/batch" -i "$work/sftp/user" -P "$sftp_port" \
  -o UserKnownHostsFile="$HOME/.ssh/known_hosts" -o BatchMode=yes "$user@127.0.0.1"; }

bench() {
  local label=$1 ours_put=$2 peer_put=$3 ours_get=$4 peer_get=$5
  for direction in upload download; do
    local ratios=() mb_ours=() mb_peer=()
    for _ in $(seq "$rounds"); do
      local a b
      if [ "$direction" = upload ]; then a=$(eval "timed $ours_put"); b=$(eval "timed $peer_put")
      else a=$(eval "timed $ours_get"); b=$(eval "timed $peer_get"); fi
      ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.6f\n", b / a }')")
      mb_ours+=("$(awk -v a="$a" -v s="$size_mb" 'BEGIN { printf "%.6f\n", s / a }')")
      mb_peer+=("$(awk -v b="$b" -v s="$size_mb" 'BEGIN { printf "%.6f\n", s / b }')")
    done
    printf '%-13s %-8s ours %6.1f MB/s  peer %6.1f MB/s  ratio median %.2f (min %.2f, max %.2f)\n' "$label" "$direction" \
      "$(printf '%s\n' "${mb_ours[@]}" | median)" "$(printf '%s\n' "${mb_peer[@]}" | median)" \
      "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" \
      "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)"
  done
}

echo "file: $size_mb MB, $rounds rounds, each tool once per round (ratio = peer time / our time; target >= 0.8)"
export AMBRIX_PASSWORD=secret
bench "FTP" \
  "$cli remote put ftp://tester@127.0.0.1:$ftp_port/up.bin $work/file.bin" \
  "curl -sS -T $work/file.bin ftp://tester:secret@127.0.0.1:$ftp_port/up2.bin" \
  "$cli remote get ftp://tester@127.0.0.1:$ftp_port/up.bin $work/down.bin" \
  "curl -sS -o $work/down2.bin ftp://tester:secret@127.0.0.1:$ftp_port/up.bin"
bench "FTP with TLS" \
  "$cli remote --trust $fingerprint put ftps://root@127.0.0.1:$ftps_port/up.bin $work/file.bin" \
  "curl -sS --ssl-reqd -k -T $work/file.bin ftp://root:secret@127.0.0.1:$ftps_port/up2.bin" \
  "$cli remote --trust $fingerprint get ftps://root@127.0.0.1:$ftps_port/up.bin $work/down.bin" \
  "curl -sS --ssl-reqd -k -o $work/down2.bin ftp://root:secret@127.0.0.1:$ftps_port/up.bin"
unset AMBRIX_PASSWORD
bench "SFTP" \
  "$cli remote --trust $hostkey --identity $work/sftp/user put sftp://$user@127.0.0.1:$sftp_port$work/sftp/root/up.bin $work/file.bin" \
  "sftp_batch 'put $work/file.bin $work/sftp/root/up2.bin'" \
  "$cli remote --trust $hostkey --identity $work/sftp/user get sftp://$user@127.0.0.1:$sftp_port$work/sftp/root/up.bin $work/down.bin" \
  "sftp_batch 'get $work/sftp/root/up.bin $work/down2.bin'"
cmp "$work/file.bin" "$work/down.bin" && echo "downloaded bytes match"
