#!/usr/bin/perl
# Builds data/perl.xml from the POD of perlfunc: the functions grouped by category (first
# category only, so that each name appears once in the completion list) with the parameter text
# of the fullest calling form of the alphabetical listing.
# Usage: perldoc -u perlfunc | perl scripts/gen-perl-xml.pl > data/perl.xml
use strict;
use warnings;

my @lines = <STDIN>;
chomp @lines;

sub pod_text {
    my ($s) = @_;
    $s =~ s/E<sol>/\//g;
    $s =~ s/E<verbar>/|/g;
    $s =~ s/E<lt>/</g;
    $s =~ s/E<gt>/>/g;
    1 while $s =~ s/[A-Z]<([^<>]*)>/$1/g;
    return $s;
}

sub xml_escape {
    my ($s) = @_;
    $s =~ s/&/&amp;/g;
    $s =~ s/</&lt;/g;
    $s =~ s/>/&gt;/g;
    $s =~ s/"/&quot;/g;
    return $s;
}

my ($in_cat, $in_alpha, $group) = (0, 0, undef);
my (@groups, %members, %seen, %forms);
for my $line (@lines) {
    if ($line =~ /^=head2 Perl Functions by Category/) { $in_cat = 1; next; }
    if ($line =~ /^=head2 Alphabetical Listing/) { $in_cat = 0; $in_alpha = 1; next; }
    if ($line =~ /^=head2 Non-function Keywords/) { $in_alpha = 0; next; }
    if ($in_cat) {
        if ($line =~ /^=item (.+)$/) {
            $group = $1;
            $group = undef if $group =~ /^Non-function/;
            push @groups, $group if defined $group;
            next;
        }
        next unless defined $group;
        while ($line =~ /L<C<([^|]*?)>\|/g) {
            my $name = pod_text($1);
            next unless $name =~ /^[A-Za-z_]\w*$/;
            next if $seen{$name}++;
            push @{ $members{$group} }, $name;
        }
    } elsif ($in_alpha && $line =~ /^=item (\S+)(?:\s+(.*))?$/) {
        my ($name, $args) = (pod_text($1), defined $2 ? pod_text($2) : '');
        $args =~ s/\s*X<.*$//;
        push @{ $forms{$name} }, $args;
    }
}

sub params {
    my ($name) = @_;
    my ($best, $best_commas, $best_words) = ('', -1, -1);
    for my $args (@{ $forms{$name} || [] }) {
        my $commas = () = $args =~ /,/g;
        my $words = () = $args =~ /\S+/g;
        if ($commas > $best_commas || ($commas == $best_commas && $words > $best_words)) {
            ($best, $best_commas, $best_words) = ($args, $commas, $words);
        }
    }
    my @parts = map { s/^\s+|\s+$//gr } split /,/, $best;
    return '(' . join(', ', grep { length } @parts) . ')';
}

print qq{<?xml version="1.0" encoding="UTF-8"?>\n<perl>\n};
for my $g (@groups) {
    next unless $members{$g};
    print '  <group c="', xml_escape($g), qq{">\n};
    for my $name (@{ $members{$g} }) {
        warn "no calling form for $name\n" unless $forms{$name};
        print '    <function n="', xml_escape($name), '" p="', xml_escape(params($name)), qq{"/>\n};
    }
    print "  </group>\n";
}
print "</perl>\n";
