#!/usr/bin/perl
use strict;
use warnings;

# Parameters of a GET (query string) or POST (request body) request.
my $data = $ENV{'QUERY_STRING'} // '';
if (($ENV{'REQUEST_METHOD'} // '') eq 'POST') {
    read(STDIN, $data, $ENV{'CONTENT_LENGTH'} // 0);
}
my %param;
for my $pair (split /[&;]/, $data) {
    my ($name, $value) = map { my $s = $_ // ''; $s =~ tr/+/ /; $s =~ s/%([0-9A-Fa-f]{2})/chr(hex($1))/ge; $s } split /=/, $pair, 2;
    $param{$name} = $value;
}

print "Content-Type: text/html; charset=utf-8\n\n";
print <<'HTML';
<!DOCTYPE html>
<html>
<head><title>Untitled</title></head>
<body>
HTML

print "</body>\n</html>\n";
