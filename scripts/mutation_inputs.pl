#!/usr/bin/perl
# Inputs for telling a surviving fault of the mutation campaign apart from the library
# without it: tab-separated lines of premium, payment years, payout and rate, as
# `corvane-calc-cli --no-rewrite` reads them, drawn from the places where the shortcuts are
# fragile: exact ties (rates of 1200 x 2^-k % and -2400 +- 1200 x 2^-k %, payouts of +-2^-k,
# small multiples and whole numbers and halves of ulps), factors far from 1 (rates of tens
# of % up to 1200 % and beyond, near -2400 %, tiny and subnormal payouts), balances that
# start on such values, short horizons (runs of one or two repetitions), long and endless
# ones, and the readings around the exponent's saturation.
#
#   perl scripts/mutation_inputs.pl [COUNT [SEED]]   # COUNT lines (20000), seeded (20261213)
use strict;
use warnings;

my $count = $ARGV[0] // 20000;
srand($ARGV[1] // 20261213);

sub pick { return $_[ int(rand(@_)) ]; }
sub uniform { my ($low, $high) = @_; return $low + int(rand($high - $low + 1)); }
sub log_uniform { my ($low, $high) = @_; return exp(log($low) + rand() * (log($high) - log($low))); }
sub text { return sprintf('%.9g', $_[0]); }    # nine digits give back the Single

sub rate {
    my $k = uniform(0, 40);
    my $tie = 1200 * 2**-$k;
    my $kind = int(rand(10));
    return text(pick(1, -1) * $tie) if $kind == 0;                      # f = 1 +- 2^-k
    return text(-2400 + pick(1, -1) * 1200 * 2**-uniform(0, 22)) if $kind == 1;  # f = -1 +- 2^-k
    return text(pick(1, -1) * uniform(1, 7) * $tie) if $kind == 2;      # small multiples
    return text(pick(1, -1) * log_uniform(10, 1300)) if $kind == 3;     # far from 1
    return text(pick(1, -1) * uniform(1, 24) * 50) if $kind == 4;       # whole factors and halves
    return text(-2400 + pick(1, -1) * log_uniform(1e-4, 100)) if $kind == 5;
    return text(pick(1, -1) * log_uniform(1e-9, 1)) if $kind == 6;      # slow creep
    return pick('0', '-1200', '-2400', '1200', '2400', '600', '-600', '-3600', '-4800') if $kind == 7;
    return text(pick(1, -1) * log_uniform(1e-3, 10)) if $kind == 8;
    return pick('2.8', '-2.8', '0.08', '100', '-100', '1e39', '-1e39');
}

sub payout {
    my $kind = int(rand(8));
    my $sign = pick(1, -1);
    return text($sign * 2**-uniform(-30, 149)) if $kind == 0;                   # +-2^-k
    return text($sign * uniform(1, 7) * 2**-uniform(-20, 149)) if $kind == 1;   # small multiples
    return text($sign * (uniform(0, 8) + 0.5) * 2**-uniform(-10, 40)) if $kind == 2;  # n + 1/2
    return text($sign * uniform(1, 64) * 2**-149) if $kind == 3;                # subnormal
    return text($sign * log_uniform(1e-45, 1e38)) if $kind == 4;
    return text($sign * log_uniform(1e-3, 1e5)) if $kind == 5;
    return pick('0', '-0', '1', '-1', '24.93', '-24.93', '0.5', '-0.5', '1e-45', '-1e-45') if $kind == 6;
    return text($sign * (2**uniform(0, 30) + pick(0.5, 1, -0.5, -1, 1.5)));
}

sub premium {
    my $kind = int(rand(6));
    return 0 if $kind <= 1;
    return pick(1, -1) * 2**uniform(0, 30) if $kind == 2;
    return pick(1, -1) * (2**uniform(24, 30) + pick(1, -1, 3, 2**uniform(0, 6))) if $kind == 3;  # ties on paying in
    return uniform(-1000, 100000) if $kind == 4;
    return pick(2147483647, -2147483648, 13, 1000, 16777217, 16777216, -16777217);
}

sub years {
    my $kind = int(rand(7));
    return uniform(90, 99) if $kind == 0;                          # horizons of 1 to 10 years
    return uniform(0, 89) if $kind == 1;
    return -int(log_uniform(1, 800000)) if $kind == 2;             # long horizons
    return -int(log_uniform(1e6, 2147483647)) if $kind == 3;
    return uniform(100, 130) if $kind == 4;                        # endless drawdowns
    return int(log_uniform(100, 2147483647)) if $kind == 5;
    return pick(1, 2, 100, 2147483647, -2147483648);
}

# Readings around the exponent's saturation: "0." and zeros, then a 1 and a huge exponent,
# whose value comes back into range only by the zeros.
sub saturated {
    my $zeros = pick(5199, 5200, 5201, 5202, 5230, 5299, 5300, 5301);
    my $exponent = pick('5200', '5201', '5202', '5300', '52000', '99999');
    return '0.' . ('0' x $zeros) . '1e' . $exponent;
}

for (1 .. $count) {
    my @fields = (premium(), years(), payout(), rate());
    $fields[ pick(2, 3) ] = saturated() if rand() < 0.02;
    print join("\t", @fields), "\n";
}
